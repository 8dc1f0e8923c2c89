// SPDX-License-Identifier: MIT
#include "platform/tween/TweenManager.h"

#include "TweenFrames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform::tween {
namespace {

using testing::Frame;
using testing::Frames;
using testing::From;
using testing::Into;

TEST(Sequence, StepsPlayOneAfterAnotherThenItsCompletionRuns) {
    Frames f;
    float a = 0.0f;
    float b = 0.0f;
    Sequence s = f.tweens.Sequence().OnComplete(f.Note("sequence"));
    s.Append(
        f.tweens.FromTo(Into(a), 0.0f, 1.0f, 0.25f).SetEase(Ease::Linear).OnComplete(f.Note("a")));
    s.Append(
        f.tweens.FromTo(Into(b), 5.0f, 6.0f, 0.25f).SetEase(Ease::Linear).OnComplete(f.Note("b")));

    f.Run(15);
    EXPECT_EQ(a, 1.0f);
    EXPECT_EQ(b, 5.0f); // set at creation, held until its turn
    f.Run(1);
    EXPECT_NEAR(b, 5.0f + 1.0f / 15.0f, 1e-5f);
    f.Run(20);
    EXPECT_EQ(b, 6.0f);
    EXPECT_EQ(f.log, (std::vector<std::string>{"15:a", "30:b", "30:sequence"}));
    EXPECT_TRUE(s.IsComplete());
    EXPECT_EQ(f.tweens.ActiveCount(), 0u);
}

TEST(Sequence, LeftoverTimeCarriesIntoTheNextStep) {
    Frames f;
    float a = 0.0f;
    float b = 0.0f;
    // Frames of 0.25 s over steps of 0.3 s, 0 s and 0.3 s: the steps end at
    // 0.3, 0.3 and 0.6, inside frames 2, 2 and 3.
    Sequence s = f.tweens.Sequence().OnComplete(f.Note("sequence"));
    s.Append(
        f.tweens.FromTo(Into(a), 0.0f, 1.0f, 0.3f).SetEase(Ease::Linear).OnComplete(f.Note("a")));
    s.Append(f.tweens.FromTo(Into(a), 1.0f, 2.0f, 0.0f).OnComplete(f.Note("instant")));
    s.Append(
        f.tweens.FromTo(Into(b), 0.0f, 1.0f, 0.3f).SetEase(Ease::Linear).OnComplete(f.Note("b")));

    f.Run(1, 0.25f);
    EXPECT_NEAR(a, 0.25f / 0.3f, 1e-5f);
    f.Run(1, 0.25f);
    EXPECT_EQ(a, 2.0f);
    EXPECT_NEAR(b, 0.2f / 0.3f, 1e-5f);
    f.Run(2, 0.25f);
    EXPECT_EQ(f.log, (std::vector<std::string>{"2:a", "2:instant", "3:b", "3:sequence"}));
}

TEST(Sequence, ToStepReadsItsStartWhenItsTurnComes) {
    Frames f;
    float x = 0.0f;
    Sequence s = f.tweens.Sequence();
    s.Append(f.tweens.To(From(x), Into(x), 1.0f, 0.5f).SetEase(Ease::Linear));
    s.Append(f.tweens.To(From(x), Into(x), 0.0f, 0.5f).SetEase(Ease::Linear));
    x = 0.5f; // changed before the sequence first advances
    f.Run(15);
    EXPECT_NEAR(x, 0.75f, 1e-5f); // from 0.5, not from the 0 seen at creation
    f.Run(15);
    EXPECT_EQ(x, 1.0f);
    f.Run(15);
    // The second step started from the 1 the first one left, not the 0 it saw
    // at creation (which would have held x at 0).
    EXPECT_NEAR(x, 0.5f, 1e-5f);
}

// A scale pulse that loops by building its next sequence in its completion,
// as a blinking hint does, until the owner kills it by id.
struct Pulse {
    TweenManager& tweens;
    float scale = 1.0f;
    int cycles = 0;

    void Start() {
        Sequence s = tweens.Sequence().SetId(this).OnComplete([this] {
            ++cycles;
            Start();
        });
        s.Append(tweens.To(From(scale), Into(scale), 1.2f, 0.25f).SetEase(Ease::InOutSine));
        s.Append(tweens.To(From(scale), Into(scale), 1.0f, 0.25f).SetEase(Ease::InOutSine));
    }
};

TEST(Sequence, CompletionThatBuildsTheNextCycleRepeatsUntilKilled) {
    Frames f;
    Pulse pulse{f.tweens};
    pulse.Start();
    std::vector<float> peaks;
    for (int i = 0; i < 3; ++i) {
        f.Run(15);
        peaks.push_back(pulse.scale);
        f.Run(15);
        EXPECT_EQ(pulse.scale, 1.0f);
    }
    // Each cycle is made in the Update that ends the one before and starts in
    // the next frame, so the pulse keeps a steady 30-frame beat.
    EXPECT_EQ(peaks, (std::vector<float>{1.2f, 1.2f, 1.2f}));
    EXPECT_EQ(pulse.cycles, 3);

    f.Run(10);
    f.tweens.KillById(&pulse);
    const float frozen = pulse.scale;
    EXPECT_GT(frozen, 1.0f);
    f.Run(120);
    EXPECT_EQ(pulse.scale, frozen);
    EXPECT_EQ(pulse.cycles, 3);
    EXPECT_EQ(f.tweens.ActiveCount(), 0u);
}

TEST(Sequence, KillingAStepStopsTheWholeSequence) {
    Frames f;
    int stepId = 0;
    float a = 0.0f;
    float b = 0.0f;
    Sequence s = f.tweens.Sequence().OnComplete(f.Note("sequence"));
    Tween first = f.tweens.FromTo(Into(a), 0.0f, 1.0f, 0.25f).SetId(&stepId);
    Tween second = f.tweens.FromTo(Into(b), 0.0f, 1.0f, 0.25f).OnComplete(f.Note("b"));
    s.Append(first).Append(second);
    f.Run(5);
    f.tweens.KillById(&stepId);
    f.Run(40);
    EXPECT_FALSE(s.IsActive());
    EXPECT_FALSE(s.IsComplete());
    EXPECT_FALSE(second.IsActive());
    EXPECT_EQ(b, 0.0f);
    EXPECT_TRUE(f.log.empty());
    EXPECT_EQ(f.tweens.ActiveCount(), 0u);
}

TEST(Sequence, EmptySequenceCompletesAtItsFirstUpdate) {
    Frames f;
    Sequence s = f.tweens.Sequence().OnComplete(f.Note("sequence"));
    EXPECT_TRUE(s.IsActive());
    f.Run(2);
    EXPECT_EQ(f.log, (std::vector<std::string>{"1:sequence"}));
}

} // namespace
} // namespace platform::tween
