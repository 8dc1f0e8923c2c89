// SPDX-License-Identifier: MIT
#include "server/ReplayGate.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace tileback::server {
namespace {

// Five replays at a gate of two, each arriving once the one before has its
// ticket and each leaving when the test says: two are in at once at most,
// and as one leaves the next to have come goes in.
TEST(ReplayGate, LetsInAtMostItsSlotsAndTheRestInTheOrderTheyCame) {
    ReplayGate gate(2);
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<int> entered;
    std::vector<bool> mayLeave(5, false);
    int inside = 0;
    int most = 0;
    const auto waitForEntered = [&](std::size_t n) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return entered.size() >= n; });
    };
    std::vector<std::thread> replays;
    for (int i = 0; i < 5; ++i) {
        replays.emplace_back([&, i] {
            const ReplayGate::Pass pass = gate.Enter();
            std::unique_lock lock(mutex);
            entered.push_back(i);
            most = std::max(most, ++inside);
            changed.notify_all();
            changed.wait(lock, [&] { return mayLeave[static_cast<std::size_t>(i)]; });
            --inside;
        });
        // The next comes once this one has its ticket (and, with a slot
        // free, is in).
        while (gate.Arrived() < static_cast<std::uint64_t>(i + 1)) {
            std::this_thread::yield();
        }
        if (i < 2) {
            waitForEntered(static_cast<std::size_t>(i + 1));
        }
    }
    const auto release = [&](int i) {
        std::lock_guard lock(mutex);
        mayLeave[static_cast<std::size_t>(i)] = true;
        changed.notify_all();
    };
    release(1);
    waitForEntered(3);
    release(0);
    waitForEntered(4);
    release(3);
    waitForEntered(5);
    release(2);
    release(4);
    for (std::thread& t : replays) {
        t.join();
    }
    EXPECT_EQ(entered, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(most, 2);
    EXPECT_GE(ReplayGate().Slots(), 1u) << "by default one a processor";
}

} // namespace
} // namespace tileback::server
