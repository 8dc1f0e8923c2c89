// SPDX-License-Identifier: MIT
#include "platform/core/Routine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

// Steps a routine runner by hand, frame by frame, and checks when its coroutines resume. Frame()
// moves the clock and then steps the runner, and Note() stamps each entry with the clock's frame
// count, so the log shows both the order and the frame of every resumption. The routines are
// members that write to the fixture's log, while the tests start them, hold their handles and
// compare the log. The debug-only tests at the end cover two rules of use: handles end before
// their runner, and a routine does not step the runner it runs on.
struct RoutineFixture : ::testing::Test {
    FrameClock clock;
    RoutineRunner runner{clock};
    std::vector<std::string> log;

    void Frame(double dt = 0.1) {
        clock.Advance(dt);
        runner.Step();
    }
    void Note(const std::string& what) {
        log.push_back(std::to_string(clock.FrameCount()) + ":" + what);
    }

    // The routine keeps the pointer across its waits, so the bool must live until the routine has
    // finished or been stopped.
    Routine Steps(bool* flag) {
        Note("begin");
        co_await NextFrame();
        Note("after a frame");
        co_await runner.WaitSeconds(0.25);
        Note("after 0.25 s");
        co_await WaitUntil{[flag] { return *flag; }};
        Note("flag");
    }
    // Coroutine parameters live in the routine's frame; lambda captures would not.
    Routine WaitForFlag(bool* flag) {
        co_await WaitUntil{[flag] { return *flag; }};
        Note("resumed");
    }
    // The first wait matters: it lets Start() return and the caller store the handle in *self
    // before Dispose() is called through it.
    Routine StopsItself(Disposable* self) {
        co_await NextFrame();
        self->Dispose();
        Note("still runs to its next wait");
        co_await NextFrame();
        Note("never");
    }
};

TEST_F(RoutineFixture, RunsAtOnceToItsFirstWaitThenResumesFrameByFrame) {
    bool flag = false;
    Disposable d = runner.Start(Steps(&flag));
    EXPECT_EQ(log, (std::vector<std::string>{"0:begin"}));
    Frame(); // 1: a frame has passed
    Frame(); // 2: 0.1 s of 0.25
    Frame(); // 3
    // The wait began at 0.1 s and so ends at 0.35 s: frame 3, at 0.3 s, is too early and frame 4,
    // at 0.4 s, is the first to reach it.
    Frame(); // 4: 0.3 s after frame 1
    flag = true;
    Frame(); // 5
    EXPECT_EQ(log,
              (std::vector<std::string>{"0:begin", "1:after a frame", "4:after 0.25 s", "5:flag"}));
    EXPECT_EQ(runner.Count(), 0u);
}

TEST_F(RoutineFixture, AConditionAlreadyTrueResumesOnlyInALaterFrame) {
    bool flag = true;
    Disposable d = runner.Start(WaitForFlag(&flag));
    EXPECT_TRUE(log.empty());
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"1:resumed"}));
}

TEST_F(RoutineFixture, DisposingStopsTheRoutineWhereItStands) {
    bool flag = false;
    Disposable d = runner.Start(Steps(&flag));
    Frame();
    d.Dispose();
    flag = true;
    // Five more frames are enough for both the 0.25 s wait and the flag, so a routine still alive
    // would have added to the log.
    for (int i = 0; i < 5; ++i) {
        Frame();
    }
    EXPECT_EQ(log, (std::vector<std::string>{"0:begin", "1:after a frame"}));
    EXPECT_EQ(runner.Count(), 0u);
}

TEST_F(RoutineFixture, ARoutineMayStopItselfWhileRunning) {
    Disposable self;
    self = runner.Start(StopsItself(&self));
    Frame();
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"1:still runs to its next wait"}));
    EXPECT_EQ(runner.Count(), 0u);
}

#ifndef NDEBUG
Routine Idles() {
    for (;;) {
        co_await NextFrame();
    }
}

Routine StepsItsRunner(RoutineRunner* runner) {
    // Without this wait the nested Step() would run inside Start(), not inside a Step() already
    // under way.
    co_await NextFrame();
    runner->Step();
}

// A handle disposed after its runner would stop a routine in freed memory; a
// debug build stops at the runner's end instead.
TEST(RoutineDeathTest, HandlesMustNotOutliveTheRunner) {
    // The handle is declared outside the inner block, so the runner ends first, with the idle
    // routine still waiting.
    EXPECT_DEATH(
        {
            Disposable handle;
            {
                FrameClock clock;
                RoutineRunner runner(clock);
                handle = runner.Start(Idles());
            }
        },
        "must not outlive its runner");
}

TEST_F(RoutineFixture, StepMustNotBeCalledFromInsideARoutine) {
    Disposable d = runner.Start(StepsItsRunner(&runner));
    EXPECT_DEATH(Frame(), "must not be called from inside a routine");
}
#endif

} // namespace
} // namespace platform
