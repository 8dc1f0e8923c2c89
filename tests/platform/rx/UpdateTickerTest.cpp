// SPDX-License-Identifier: MIT
#include "platform/rx/UpdateTicker.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace platform::rx {
namespace {

// Drives an UpdateTicker by hand, with Tick standing for one frame, and checks what subscribers of
// EveryUpdate hear. The tests cover joining in the middle of a tick, leaving through a finished
// chain, and handles and streams that are used after the ticker is gone.
TEST(UpdateTicker, SubscriberAddedDuringATickFirstHearsTheNextOne) {
    UpdateTicker ticker;
    std::string log;
    Disposable late;
    Disposable early = EveryUpdate(ticker).Subscribe([&](std::int64_t frame) {
        log += "e" + std::to_string(frame) + " ";
        if (frame == 2) {
            late = EveryUpdate(ticker).Subscribe(
                [&](std::int64_t f) { log += "l" + std::to_string(f) + " "; });
        }
    });
    for (std::int64_t frame = 1; frame <= 3; ++frame) {
        ticker.Tick(frame);
    }
    EXPECT_EQ(log, "e1 e2 e3 l3 ");
    EXPECT_EQ(ticker.SubscriberCount(), 2u);
}

TEST(UpdateTicker, ChainsOnTheFrameStreamEndAndRelease) {
    UpdateTicker ticker;
    std::string log;
    // Take(2) completes on frame 2 and lets go of the ticker by itself, so frames 3 and 4 add
    // nothing and the count falls to 0 without a Dispose.
    Disposable firstTwo = EveryUpdate(ticker).Take(2).Subscribe(
        [&](std::int64_t f) { log += std::to_string(f); }, {}, [&] { log += "|"; });
    for (std::int64_t frame = 1; frame <= 4; ++frame) {
        ticker.Tick(frame);
    }
    EXPECT_EQ(log, "12|");
    EXPECT_EQ(ticker.SubscriberCount(), 0u);
}

TEST(UpdateTicker, SubscriptionsMayOutliveTheTicker) {
    auto ticker = std::make_unique<UpdateTicker>();
    Observable<std::int64_t> frames = EveryUpdate(*ticker);
    std::string log;
    Disposable held = frames.Subscribe([&](std::int64_t) { log += "v"; });
    ticker->Tick(1);
    ticker.reset();
    held.Dispose();
    // The stream was made before the ticker was destroyed; subscribing to it now gives neither a
    // frame nor an end.
    Disposable later = frames.Subscribe([&](std::int64_t) { log += "v"; }, {}, [&] { log += "|"; });
    EXPECT_EQ(log, "v");
}

} // namespace
} // namespace platform::rx
