// SPDX-License-Identifier: MIT
#include "Marbles.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace platform::rx {
namespace {

using testing::Marbles;

// One second a frame: a value due at t fires in frame t, and 0 means the next frame.
TEST(Timer, FirstValueAtItsDueTimeThenEveryPeriod) {
    struct TimerCase {
        const char* name;
        std::function<Observable<std::int64_t>(Scheduler&)> make;
        std::string expected;
    };
    // Only the timers without a period complete, so the periodic cases have no bar. A period of 0
    // gives one value a frame, and Interval(3) sends its first value after one whole period, not
    // at once.
    for (const TimerCase& c : std::vector<TimerCase>{
             {"Timer(0)", [](Scheduler& s) { return Timer(s, 0.0); }, "1:0 1:|"},
             {"Timer(2)", [](Scheduler& s) { return Timer(s, 2.0); }, "2:0 2:|"},
             {"Timer(1, 2)", [](Scheduler& s) { return Timer(s, 1.0, 2.0); }, "1:0 3:1 5:2"},
             {"Timer(0, 0)", [](Scheduler& s) { return Timer(s, 0.0, 0.0); },
              "1:0 2:1 3:2 4:3 5:4 6:5"},
             {"Interval(3)", [](Scheduler& s) { return Interval(s, 3.0); }, "3:0 6:1"},
         }) {
        Marbles m;
        // With no hot source the default run would stop at frame 3; the explicit 6 lets the later
        // values appear.
        EXPECT_EQ(m.Run(c.make(m.scheduler), std::nullopt, 6), c.expected) << c.name;
    }
}

TEST(Timer, EndingOrDisposingCancelsItsTimer) {
    Marbles m;
    EXPECT_EQ(m.Run(Timer(m.scheduler, 1.0), std::nullopt, 2), "1:0 1:|");
    EXPECT_EQ(m.scheduler.ActiveCount(), 0u);
    // The clock stands at frame 2 after the first run, and Run takes both the disposal and the
    // last frame as absolute frame numbers: subscribed in 2, values in 3 and 4, disposed after 4,
    // then quiet until 6.
    EXPECT_EQ(m.Run(Interval(m.scheduler, 1.0), std::int64_t{4}, 6), "3:0 4:1");
    EXPECT_EQ(m.scheduler.ActiveCount(), 0u);
}

TEST(Timer, EachSubscriberCountsFromZero) {
    Marbles m;
    Observable<std::int64_t> ticks = Interval(m.scheduler, 1.0);
    std::string first;
    std::string second;
    Disposable a = m.Record(ticks, first);
    m.Step();
    m.Step();
    // Joins in frame 2, so its own count starts with 0 in frame 3, where the first subscriber
    // hears 2.
    Disposable b = m.Record(ticks, second);
    m.Step();
    EXPECT_EQ(first, "1:0 2:1 3:2");
    EXPECT_EQ(second, "3:0");
}

TEST(Sources, ImmediateStreamsDeliverDuringTheSubscription) {
    for (const auto& [name, stream, expected] :
         std::vector<std::tuple<std::string, Observable<std::string>, std::string>>{
             {"FromVector", FromVector<std::string>({"a", "b", "c"}), "0:a 0:b 0:c 0:|"},
             {"FromVector empty", FromVector(std::vector<std::string>{}), "0:|"},
             {"Return", Return(std::string("a")), "0:a 0:|"},
             {"Empty", Empty<std::string>(), "0:|"},
             {"Never", Never<std::string>(), ""},
             {"Throw", Throw<std::string>(std::make_exception_ptr(std::runtime_error("x"))), "0:#"},
         }) {
        Marbles m;
        // Items and ends carry frame 0, the frame of the subscription; the three frames that
        // follow would show anything sent late.
        EXPECT_EQ(m.Run(stream, std::nullopt, 3), expected) << name;
    }
}

TEST(Sources, FromVectorStopsWhenItsSubscriberDoes) {
    std::vector<int> seen;
    // Do stands before Take and so records everything the list sends. Take(2) is satisfied while
    // Subscribe is still running, and the list has to notice that between items, or 3 and 4 would
    // be seen as well.
    Disposable subscription = FromVector({1, 2, 3, 4})
                                  .Do([&seen](int v) { seen.push_back(v); })
                                  .Take(2)
                                  .Subscribe([](int) {});
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
}

TEST(Defer, BuildsTheStreamAnewForEachSubscriber) {
    int built = 0;
    Observable<int> deferred = Defer([&built] { return Return(++built); });
    std::vector<int> seen;
    EXPECT_EQ(built, 0);
    // The factory runs at each Subscribe, not when Defer is called, so the two subscribers get 1
    // and 2.
    Disposable a = deferred.Subscribe([&seen](int v) { seen.push_back(v); });
    Disposable b = deferred.Subscribe([&seen](int v) { seen.push_back(v); });
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));

    bool failed = false;
    Observable<int> throwing =
        Defer<int>([]() -> Observable<int> { throw std::runtime_error("factory"); });
    // An exception from the factory reaches the error handler, not the caller of Subscribe.
    Disposable c = throwing.Subscribe([](int) {}, [&failed](std::exception_ptr) { failed = true; });
    EXPECT_TRUE(failed);
}

#ifndef NDEBUG
// A timer stream's subscription must end before its scheduler, or its disposal
// would cancel a timer in freed memory; a debug build stops at the scheduler's end.
TEST(TimerDeathTest, SubscriptionMustNotOutliveItsScheduler) {
    // `subscription` sits in the outer block and so outlives `m`; the process must die when `m` is
    // destroyed at the inner closing brace, with the timer still pending.
    EXPECT_DEATH(
        {
            Disposable subscription;
            {
                Marbles m;
                subscription = Timer(m.scheduler, 5.0).Subscribe([](std::int64_t) {});
            }
        },
        "must not outlive its scheduler");
}
#endif

} // namespace
} // namespace platform::rx
