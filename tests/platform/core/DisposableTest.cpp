// SPDX-License-Identifier: MIT
#include "platform/core/Disposable.h"
#include "platform/core/FrameClock.h"
#include "platform/core/Routine.h"
#include "platform/core/Scheduler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
namespace {

TEST(CompositeDisposable, DisposesNewestFirstAndLateMembersAtOnce) {
    std::string log;
    CompositeDisposable owner;
    for (const char* name : {"a", "b", "c"}) {
        owner.Add(Disposable([&log, name] { log += name; }));
    }
    owner.Add(Disposable([&log, &owner] {
        log += "d";
        owner.Add(Disposable([&log] { log += "+"; })); // added while the owner ends
    }));
    owner.Dispose();
    owner.Add(Disposable([&log] { log += "late"; }));
    owner.Dispose();
    EXPECT_EQ(log, "d+cbalate");
    EXPECT_EQ(owner.Size(), 0u);
}

// Members that end in any order leave at once, each released once, and the
// rest still end newest first: the owner's bookkeeping of where each member
// sits survives members leaving from the end, the middle and in between.
TEST(CompositeDisposable, MembersEndingInAnyOrderLeaveAndTheRestEndNewestFirst) {
    constexpr int count = 40;
    std::vector<int> order; // members in the order they were released
    std::vector<std::shared_ptr<EndSignal>> signals;
    CompositeDisposable owner;
    for (int i = 0; i < count; ++i) {
        signals.push_back(std::make_shared<EndSignal>());
        owner.Add(Disposable([&order, i] { order.push_back(i); }, signals.back()));
    }
    // The newest ones, a run from the middle, then the oldest ones, so that the
    // owner compacts its list, then some whose places that compaction moved.
    std::vector<int> ending{39, 38, 20, 21, 22, 23, 24, 25, 26, 27};
    for (int i = 0; i < 20; ++i) {
        ending.push_back(i);
    }
    ending.insert(ending.end(), {30, 35, 28, 37});
    for (std::size_t k = 0; k < ending.size(); ++k) {
        const auto& signal = signals[static_cast<std::size_t>(ending[k])];
        signal->Notify();
        signal->Notify();
        EXPECT_EQ(order.back(), ending[k]);
        EXPECT_EQ(owner.Size(), count - k - 1) << "after ending " << ending[k];
    }
    std::vector<int> expected = ending;
    for (int i = count - 1; i >= 0; --i) {
        if (std::find(ending.begin(), ending.end(), i) == ending.end()) {
            expected.push_back(i);
        }
    }
    owner.Dispose();
    EXPECT_EQ(order, expected);
}

TEST(CompositeDisposable, MemberThatEndedBeforeItIsAddedIsReleasedAtOnce) {
    auto ended = std::make_shared<EndSignal>();
    ended->Notify();
    CompositeDisposable owner;
    int released = 0;
    owner.Add(Disposable([&released] { ++released; }, ended));
    EXPECT_EQ(released, 1);
    EXPECT_EQ(owner.Size(), 0u);
}

// Work that ends by itself on the frame clock: what one producer starts for one owner.
struct Frames {
    FrameClock clock;
    Scheduler scheduler{clock};
    RoutineRunner routines{clock};

    void Step() {
        clock.Advance(0.1);
        scheduler.Tick();
        routines.Step();
    }
};

Routine FinishesAfterAFrame(std::shared_ptr<int> state) {
    co_await NextFrame();
    ++*state;
}

Routine FinishesAtOnce(std::shared_ptr<int> state) {
    ++*state;
    co_return;
}

// A game object that keeps starting short-lived work (a pattern shown, a delay
// waited) holds only the work still running: each member leaves the owner when
// it ends, and what it captured is freed then, not when the owner ends.
TEST(CompositeDisposable, MembersThatEndByThemselvesLeaveTheOwner) {
    struct Producer {
        const char* name;
        std::function<Disposable(Frames&, std::shared_ptr<int>)> start;
    };
    for (const Producer& p : std::vector<Producer>{
             {"one-shot timer",
              [](Frames&f, std::shared_ptr<int> state) {
                  return f.scheduler.StartHeld(0.0, std::nullopt, [state] { ++*state; });
              }},
             {"paced series of three",
              [](Frames&f, std::shared_ptr<int> state) {
                  return f.scheduler.StartPaced(0.0, [state](std::int64_t n) {
                      ++*state;
                      return n < 2;
                  });
              }},
             {"routine",
              [](Frames&f, std::shared_ptr<int> state) {
                  return f.routines.Start(FinishesAfterAFrame(std::move(state)));
              }},
             {"routine that ends at once",
              [](Frames&f, std::shared_ptr<int> state) {
                  return f.routines.Start(FinishesAtOnce(std::move(state)));
              }},
         }) {
        Frames frames;
        CompositeDisposable owner;
        auto state = std::make_shared<int>(0);
        std::size_t largest = 0;
        for (int i = 0; i < 10000; ++i) {
            owner.Add(p.start(frames, state));
            largest = std::max(largest, owner.Size());
            frames.Step();
        }
        for (int i = 0; i < 3; ++i) {
            frames.Step();
        }
        EXPECT_LE(largest, 3u) << p.name;
        EXPECT_EQ(owner.Size(), 0u) << p.name;
        EXPECT_EQ(state.use_count(), 1) << p.name << ": captured state still held";
        EXPECT_GE(*state, 10000) << p.name;
    }
}

} // namespace
} // namespace platform
