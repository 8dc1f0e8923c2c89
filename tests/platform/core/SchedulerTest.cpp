// SPDX-License-Identifier: MIT
#include "platform/core/Scheduler.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace platform {
namespace {

// Runs `frames` frames of `dt` and records, for each firing, "frame:name".
struct Harness {
    // The clock comes before the scheduler because members are built in this order and end in
    // reverse, and the scheduler is built on the clock.
    FrameClock clock;
    Scheduler scheduler{clock};
    std::vector<std::string> log;

    // The callback holds a copy of the name but only a pointer to the harness, so the harness must
    // stay in place while its timers can fire.
    std::function<void()> Note(std::string name) {
        return [this, name] { log.push_back(std::to_string(clock.FrameCount()) + ":" + name); };
    }
    // The clock moves before Tick(), so a callback run in the first frame already reads frame
    // count 1.
    void Run(int frames, double dt = 0.1) {
        for (int i = 0; i < frames; ++i) {
            clock.Advance(dt);
            scheduler.Tick();
        }
    }
};

// The timer is started after frame 1 has ticked, so the next frame is 2.
TEST(Scheduler, ZeroDelayFiresInTheNextFrame) {
    Harness h;
    h.Run(1);
    h.scheduler.Start(0.0, std::nullopt, h.Note("a"));
    h.Run(2);
    EXPECT_EQ(h.log, (std::vector<std::string>{"2:a"}));
}

// A due time between frames goes to the later one: 0.25 s at 0.1 s a frame lies between frames 2
// and 3 and fires in 3. The other two cases fall due on a frame itself, which must count as
// reached even though sums of 1/60 or 0.1 are inexact in binary. Running 100 frames also shows
// that a timer without a period fires once.
TEST(Scheduler, FiresInTheFirstFrameAtOrAfterItsDueTime) {
    struct Case {
        double delay;
        double dt;
        std::string expected;
    };
    for (const Case& c :
         {Case{1.0, 1.0 / 60, "60:a"}, Case{0.25, 0.1, "3:a"}, Case{0.3, 0.1, "3:a"}}) {
        Harness h;
        h.scheduler.Start(c.delay, std::nullopt, h.Note("a"));
        h.Run(100, c.dt);
        ASSERT_EQ(h.log.size(), 1u) << c.delay;
        EXPECT_EQ(h.log[0], c.expected) << c.delay << " at " << c.dt;
    }
}

// One frame of 0.5 s makes all three due together. "late" was started first yet fires last, since
// the due time decides; start order only settles the tie at 0.1 s.
TEST(Scheduler, DueTimesOrderFiringThenStartOrder) {
    Harness h;
    h.scheduler.Start(0.2, std::nullopt, h.Note("late"));
    h.scheduler.Start(0.1, std::nullopt, h.Note("early"));
    h.scheduler.Start(0.1, std::nullopt, h.Note("early2"));
    h.Run(1, 0.5);
    EXPECT_EQ(h.log, (std::vector<std::string>{"1:early", "1:early2", "1:late"}));
}

// Each firing moves the due time on by one period from the last due time, not from the current
// time. At 0.35 s the timer fires for 0.1, at 0.36 for 0.2 and at 0.37 for 0.3; frame 4, at 0.38,
// has nothing due, and frame 5 reaches 0.4.
TEST(Scheduler, PeriodicTimerKeepsAGridAndCatchesUpOnceAFrame) {
    Harness h;
    h.scheduler.Start(0.1, 0.1, h.Note("p"));
    h.Run(1, 0.35); // due 0.1, 0.2, 0.3 passed: only one firing this frame
    h.Run(3, 0.01); // catches up one a frame, then waits for 0.4
    h.Run(1, 0.02); // t = 0.40
    EXPECT_EQ(h.log, (std::vector<std::string>{"1:p", "2:p", "3:p", "5:p"}));
}

// A period of zero leaves the timer due at once after each firing, so the limit of one firing a
// frame is what lets the tick end.
TEST(Scheduler, PeriodZeroFiresEveryFrame) {
    Harness h;
    h.scheduler.Start(0.0, 0.0, h.Note("e"));
    h.Run(3);
    EXPECT_EQ(h.log, (std::vector<std::string>{"1:e", "2:e", "3:e"}));
}

TEST(Scheduler, CancelStopsEvenLaterInTheSameTick) {
    Harness h;
    // Declared ahead of the first timer, whose callback reads it by reference, because the id is
    // known only once the second Start() has returned.
    Scheduler::TimerId second = 0;
    h.scheduler.Start(0.1, std::nullopt, [&] { h.scheduler.Cancel(second); });
    second = h.scheduler.Start(0.1, std::nullopt, h.Note("second"));
    // Both timers fall due in the same tick, and the first, started earlier, cancels the second
    // before its turn.
    h.Run(2);
    EXPECT_TRUE(h.log.empty());
    EXPECT_EQ(h.scheduler.ActiveCount(), 0u);
}

// The outer timer fires in frame 1 and starts the inner one with no delay, which still waits for
// frame 2. Without this rule a callback that keeps starting zero-delay timers could hold a tick
// for ever.
TEST(Scheduler, TimerStartedDuringATickWaitsForTheNextFrame) {
    Harness h;
    h.scheduler.Start(0.0, std::nullopt,
                      [&] { h.scheduler.Start(0.0, std::nullopt, h.Note("inner")); });
    h.Run(3);
    EXPECT_EQ(h.log, (std::vector<std::string>{"2:inner"}));
}

TEST(Scheduler, HeldTimerIsCancelledByItsHandle) {
    Harness h;
    {
        // The handle cancels the timer at the end of this block; with a period of zero it would
        // otherwise fire in frames 3 and 4 too.
        Disposable held = h.scheduler.StartHeld(0.0, 0.0, h.Note("held"));
        h.Run(2);
    }
    h.Run(2);
    EXPECT_EQ(h.log, (std::vector<std::string>{"1:held", "2:held"}));
}

} // namespace
} // namespace platform

namespace platform {
namespace {

TEST(Scheduler, PacedSeriesStartsNextFrameThenCountsFromItsFirstFiring) {
    Harness h;
    h.Run(1);
    std::vector<std::string> seen;
    Disposable series = h.scheduler.StartPaced(0.2, [&](std::int64_t n) {
        seen.push_back(std::to_string(h.clock.FrameCount()) + ":" + std::to_string(n));
        // The return value says whether to go on: n = 2 gives false, so the third firing is the
        // last and no timer stays active.
        return n < 2;
    });
    h.Run(10);
    // First firing in frame 2 (t = 0.2), then t = 0.4 and 0.6: frames 4 and 6.
    EXPECT_EQ(seen, (std::vector<std::string>{"2:0", "4:1", "6:2"}));
    EXPECT_EQ(h.scheduler.ActiveCount(), 0u);
}

TEST(Scheduler, PacedSeriesWithIntervalZeroFiresEveryFrameUntilDisposed) {
    Harness h;
    int firings = 0;
    // The callback would go on to 100 firings, so the count of 3 is due to Dispose() alone.
    Disposable series = h.scheduler.StartPaced(0.0, [&](std::int64_t) { return ++firings < 100; });
    h.Run(3);
    series.Dispose();
    h.Run(3);
    EXPECT_EQ(firings, 3);
}

// A timer that throws does not hold back the others due in its frame: every
// due timer fires in that frame, then Tick reports the first failure, and the
// next frame runs as usual.
TEST(Scheduler, ThrowingTimerLetsTheRestOfItsFrameFireThenReportsTheFirstFailure) {
    // By 0.5 s all five are due, in the order a, "first", p, "second", c. "p" is logged before "c"
    // although it was started later, because it was due at 0.1 s and "c" at 0.3 s.
    Harness h;
    h.scheduler.Start(0.1, std::nullopt, h.Note("a"));
    h.scheduler.Start(0.1, std::nullopt, [] { throw std::runtime_error("first"); });
    h.scheduler.Start(0.2, std::nullopt, [] { throw std::runtime_error("second"); });
    h.scheduler.Start(0.3, std::nullopt, h.Note("c"));
    h.scheduler.Start(0.1, 0.1, h.Note("p"));
    std::string reported;
    try {
        h.Run(1, 0.5);
    } catch (const std::runtime_error& e) {
        reported = e.what();
    }
    EXPECT_EQ(reported, "first");
    EXPECT_EQ(h.log, (std::vector<std::string>{"1:a", "1:p", "1:c"}));
    // Only the periodic timer is left: a one-shot timer that threw counts as fired and is not
    // tried again.
    EXPECT_EQ(h.scheduler.ActiveCount(), 1u);
    EXPECT_NO_THROW(h.Run(1, 0.1));
    EXPECT_EQ(h.log, (std::vector<std::string>{"1:a", "1:p", "1:c", "2:p"}));
}

#ifndef NDEBUG
// A handle disposed after its scheduler would cancel a timer in freed memory;
// a debug build stops at the scheduler's end instead.
TEST(SchedulerDeathTest, HandlesMustNotOutliveTheScheduler) {
    // There is one case for each way of getting a handle, since each must be caught when it
    // outlives the scheduler.
    struct Case {
        const char* name;
        std::function<Disposable(Scheduler&)> start;
    };
    for (const Case& c : std::vector<Case>{
             {"one-shot", [](Scheduler& s) { return s.StartHeld(1.0, std::nullopt, [] {}); }},
             {"periodic", [](Scheduler& s) { return s.StartHeld(0.0, 1.0, [] {}); }},
             {"paced",
              [](Scheduler& s) { return s.StartPaced(1.0, [](std::int64_t) { return true; }); }},
         }) {
        EXPECT_DEATH(
            {
                Disposable handle;
                {
                    FrameClock clock;
                    Scheduler scheduler(clock);
                    handle = c.start(scheduler);
                }
            },
            "must not outlive its scheduler")
            << c.name;
    }
}

TEST(SchedulerDeathTest, TickMustNotBeCalledFromInsideItself) {
    Harness h;
    // With no delay the timer fires in the first frame, so its call to Tick() comes while the
    // harness's own Tick() is still running.
    h.scheduler.Start(0.0, std::nullopt, [&] { h.scheduler.Tick(); });
    EXPECT_DEATH(h.Run(1), "must not be called from inside itself");
}
#endif

} // namespace
} // namespace platform
