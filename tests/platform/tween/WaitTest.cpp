// SPDX-License-Identifier: MIT
#include "platform/tween/Wait.h"

#include "platform/tween/TweenManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform::tween {
namespace {

// The App's frame order: clock, tweens, then routines.
struct Frames {
    platform::FrameClock clock;
    TweenManager tweens;
    // Built from the clock, so it must be declared after it: members are initialised in the order
    // of declaration.
    platform::RoutineRunner runner{clock};
    std::vector<std::string> log;

    void Run(int frames) {
        for (int i = 0; i < frames; ++i) {
            clock.Advance(1.0 / 60.0);
            // Tweens update before routines step, so a routine waiting on a tween that ends in
            // this frame resumes in the same frame. The other order would delay it by one.
            tweens.Update(clock.DeltaTime());
            runner.Step();
        }
    }
};

// The handle is copied into the coroutine, but the frames and the value are held by reference and
// must outlive the routine. The wait ends on completion and on a kill alike, so IsComplete is
// asked afterwards to tell which it was.
platform::Routine AwaitTween(Tween tween, Frames& f, const float& value) {
    co_await WaitForCompletion(tween);
    f.log.push_back(std::to_string(f.clock.FrameCount()) +
                    (tween.IsComplete() ? ":complete=" : ":killed=") + std::to_string(value));
}

platform::Routine AwaitSequence(Sequence sequence, Frames& f) {
    co_await WaitForCompletion(sequence);
    f.log.push_back(std::to_string(f.clock.FrameCount()) +
                    (sequence.IsComplete() ? ":complete" : ":killed"));
}

TEST(WaitForCompletion, ResumesInTheFrameTheTweenCompletes) {
    Frames f;
    float value = 0.0f;
    Tween t = f.tweens.FromTo<float>([&](float v) { value = v; }, 0.0f, 3.0f, 0.5f);
    auto routine = f.runner.Start(AwaitTween(t, f, value));
    f.Run(29);
    EXPECT_TRUE(f.log.empty());
    f.Run(5);
    // The tween's 30 frames end at frame 30. The four extra frames show that the routine logs only
    // once.
    EXPECT_EQ(f.log, (std::vector<std::string>{"30:complete=" + std::to_string(3.0f)}));
}

TEST(WaitForCompletion, ResumesWhenTheTweenIsKilled) {
    Frames f;
    int id = 0;
    float value = 0.0f;
    Tween t = f.tweens.FromTo<float>([&](float v) { value = v; }, 0.0f, 3.0f, 0.5f).SetId(&id);
    auto routine = f.runner.Start(AwaitTween(t, f, value));
    f.Run(10);
    // The kill falls between frames 10 and 11. The routine is not resumed inside KillById but at
    // the next runner step, hence frame 11 with the value unchanged.
    f.tweens.KillById(&id);
    const float atKill = value;
    f.Run(5);
    EXPECT_EQ(f.log, (std::vector<std::string>{"11:killed=" + std::to_string(atKill)}));
}

TEST(WaitForCompletion, WaitsForAWholeSequenceOrItsKill) {
    Frames f;
    float a = 0.0f;
    int id = 0;
    auto set = [&](float v) { a = v; };
    Sequence done = f.tweens.Sequence();
    // Two steps of 15 frames each, so the wait must last to frame 30 and not end with the first
    // step.
    done.Append(f.tweens.FromTo<float>(set, 0.0f, 1.0f, 0.25f))
        .Append(f.tweens.FromTo<float>(set, 1.0f, 0.0f, 0.25f));
    Sequence killed = f.tweens.Sequence().SetId(&id);
    killed.Append(f.tweens.FromTo<float>([](float) {}, 0.0f, 1.0f, 1.0f));
    auto first = f.runner.Start(AwaitSequence(done, f));
    auto second = f.runner.Start(AwaitSequence(killed, f));
    f.Run(20);
    f.tweens.KillById(&id);
    f.Run(20);
    // The routine started second logs first, since its sequence is killed after frame 20, long
    // before its 60 frames are over.
    EXPECT_EQ(f.log, (std::vector<std::string>{"21:killed", "30:complete"}));
}

} // namespace
} // namespace platform::tween
