// SPDX-License-Identifier: MIT
#include "platform/tween/TweenManager.h"

#include "TweenFrames.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform::tween {
namespace {

using testing::Frame;
using testing::Frames;
using testing::From;
using testing::Into;

// No Update runs here, so the values can only come from FromTo itself, which calls its setter with
// the start value while the tween is being created.
TEST(TweenManager, FromToSetsItsStartAtOnce) {
    Frames f;
    // These differ from the start values below, so a FromTo that waited for its first Update would
    // leave them visible and fail the checks.
    float value = -1.0f;
    Vec3 position{9.0f, 9.0f, 9.0f};
    f.tweens.FromTo(Into(value), 2.0f, 4.0f, 0.5f);
    f.tweens.FromTo<Vec3>([&](Vec3 v) { position = v; }, {1.0f, 2.0f, 3.0f}, {}, 0.5f);
    EXPECT_EQ(value, 2.0f);
    EXPECT_EQ(position, (Vec3{1.0f, 2.0f, 3.0f}));
}

// Each case runs a fresh tween to the middle of its duration. With no ease set the result must be
// that of OutQuad: 1 - (1 - 0.5)^2 = 0.75, so 7.5 on the way from 0 to 10.
TEST(TweenManager, FollowsOutQuadUnlessGivenAnotherEase) {
    struct Case {
        std::optional<Ease> ease;
        float halfway;
    };
    const Case cases[] = {{std::nullopt, 0.75f},
                          {Ease::InQuad, 0.25f},
                          {Ease::Linear, 0.5f},
                          {Ease::OutBack, 1.0876975f}};
    for (const Case& c : cases) {
        Frames f;
        float value = 0.0f;
        Tween t = f.tweens.FromTo(Into(value), 0.0f, 10.0f, 1.0f);
        if (c.ease) {
            t.SetEase(*c.ease);
        }
        // A single step of half the one second duration lands on the midpoint without adding up
        // rounding from many small frames.
        f.Run(1, 0.5f);
        EXPECT_NEAR(value, 10.0f * c.halfway, 1e-5f) << (c.ease ? EaseName(*c.ease) : "default");
    }
}

TEST(TweenManager, VectorsAndColoursMoveChannelByChannelAndOvershoot) {
    Frames f;
    Vec3 position;
    Color tint;
    f.tweens
        .FromTo<Vec3>([&](Vec3 v) { position = v; }, {0.0f, 10.0f, -4.0f}, {10.0f, -10.0f, 4.0f},
                      1.0f)
        .SetEase(Ease::OutBack);
    f.tweens
        .FromTo<Color>([&](Color c) { tint = c; }, {0.0f, 0.0f, 0.0f, 1.0f},
                       {1.0f, 0.5f, 0.0f, 0.0f}, 1.0f)
        .SetEase(Ease::Linear);
    f.Run(1, 0.5f);
    // OutBack(0.5) = 1.0876975: past the end value on every moving axis.
    EXPECT_NEAR(position.x, 10.876975f, 1e-4f);
    EXPECT_NEAR(position.y, -11.75395f, 1e-4f);
    EXPECT_NEAR(position.z, 4.70158f, 1e-4f);
    EXPECT_NEAR(tint.r, 0.5f, 1e-6f);
    EXPECT_NEAR(tint.g, 0.25f, 1e-6f);
    EXPECT_NEAR(tint.b, 0.0f, 1e-6f);
    // Alpha falls from 1 to 0 while red and green rise, so the channels must not share one
    // direction or range.
    EXPECT_NEAR(tint.a, 0.5f, 1e-6f);
}

TEST(TweenManager, ToStartsFromTheValueAtCreation) {
    Frames f;
    float value = 3.0f;
    f.tweens.To(From(value), Into(value), 5.0f, 1.0f).SetEase(Ease::Linear);
    value = 100.0f; // overwritten after the tween read its start
    f.Run(1, 0.5f);
    // Halfway from the 3 read at creation to 5 is 4. Had the getter been read again at the Update,
    // the start would be 100 and the result 52.5.
    EXPECT_NEAR(value, 4.0f, 1e-6f);
}

TEST(TweenManager, CompletionRunsOnceRightAfterTheEndValue) {
    Frames f;
    float value = 0.0f;
    std::vector<std::string> log;
    Tween t = f.tweens.FromTo<float>(
        [&](float v) {
            value = v;
            log.push_back("set");
        },
        0.0f, 7.0f, 0.5f);
    // The completion records both the frame and the value it sees, which shows that the end value
    // was written before it ran.
    t.OnComplete(
        [&] { log.push_back("done@" + std::to_string(f.frame) + "=" + std::to_string(value)); });

    // Half a second is 30 frames of 1/60, so frame 29 is the last one in which the tween must
    // still be short of its end.
    f.Run(29);
    EXPECT_TRUE(t.IsActive());
    EXPECT_LT(value, 7.0f);
    // Runs on to frame 60, well past the end, so that a second completion or a further set would
    // show in the log.
    f.Run(31);
    EXPECT_EQ(value, 7.0f);
    // The start set at creation, 30 steps, then the completion, then nothing.
    ASSERT_EQ(log.size(), 32u);
    // Index 0 is the set at creation and 1 to 30 are the steps, so this is the set of frame 30,
    // directly before the completion.
    EXPECT_EQ(log[30], "set");
    EXPECT_EQ(log.back(), "done@30=" + std::to_string(7.0f));
    EXPECT_FALSE(t.IsActive());
    EXPECT_TRUE(t.IsComplete());
    EXPECT_EQ(f.tweens.ActiveCount(), 0u);
}

TEST(TweenManager, ZeroDurationCompletesAtItsFirstUpdate) {
    Frames f;
    float a = 0.0f;
    float b = 1.0f;
    int done = 0;
    Tween fromTo = f.tweens.FromTo(Into(a), 0.0f, 5.0f, 0.0f).OnComplete([&] { ++done; });
    Tween to = f.tweens.To(From(b), Into(b), 3.0f, 0.0f).OnComplete([&] { ++done; });
    // A zero duration does not finish the tween at creation: both values still stand at their
    // starts and the handle is active until an Update runs.
    EXPECT_EQ(a, 0.0f);
    EXPECT_EQ(b, 1.0f);
    EXPECT_TRUE(fromTo.IsActive());
    f.Run(1);
    EXPECT_EQ(a, 5.0f);
    EXPECT_EQ(b, 3.0f);
    EXPECT_EQ(done, 2);
    EXPECT_TRUE(fromTo.IsComplete());
    EXPECT_TRUE(to.IsComplete());
}

// Ids are compared by address, so the ints serve only as distinct keys. Tweens a and b share one
// id and must stop together, while c, under another id, plays to its end.
TEST(TweenManager, KillByIdStopsWhereItStandsWithoutCompletion) {
    Frames f;
    int owner = 0;
    int other = 0;
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;
    std::vector<std::string> done;
    Tween ta = f.tweens.FromTo(Into(a), 0.0f, 1.0f, 0.5f).SetId(&owner).OnComplete([&] {
        done.push_back("a");
    });
    Tween tb = f.tweens.FromTo(Into(b), 0.0f, 1.0f, 0.5f).SetId(&owner).OnComplete([&] {
        done.push_back("b");
    });
    Tween tc = f.tweens.FromTo(Into(c), 0.0f, 1.0f, 0.5f).SetId(&other).OnComplete([&] {
        done.push_back("c");
    });
    EXPECT_EQ(f.tweens.ActiveCount(), 3u);

    f.Run(10);
    f.tweens.KillById(&owner);
    const float aAtKill = a;
    EXPECT_GT(aAtKill, 0.0f);
    // The count drops as soon as KillById returns, with no Update in between.
    EXPECT_EQ(f.tweens.ActiveCount(), 1u);
    f.Run(30);
    EXPECT_EQ(a, aAtKill);
    // Both killed tweens had the same range, duration and ease, so b must have stopped at exactly
    // the value of a.
    EXPECT_EQ(b, aAtKill);
    EXPECT_EQ(c, 1.0f);
    EXPECT_EQ(done, (std::vector<std::string>{"c"}));
    EXPECT_FALSE(ta.IsActive());
    EXPECT_FALSE(ta.IsComplete());
    EXPECT_FALSE(tb.IsComplete());
    EXPECT_TRUE(tc.IsComplete());
    EXPECT_EQ(f.tweens.ActiveCount(), 0u);
}

// The tween has neither an id nor a link. A null argument must not be taken as a match for those
// unset fields, or it would stop every untagged tween.
TEST(TweenManager, KillByIdOfNullStopsNothing) {
    Frames f;
    float value = 0.0f;
    Tween t = f.tweens.FromTo(Into(value), 0.0f, 1.0f, 0.5f);
    f.tweens.KillById(nullptr);
    f.tweens.KillLinked(nullptr);
    EXPECT_TRUE(t.IsActive());
}

TEST(TweenManager, KillByIdFromACompletionStopsARunningTween) {
    Frames f;
    int victimId = 0;
    float quick = 0.0f;
    float victim = 0.0f;
    // Stays negative if the quick tween's completion never runs, so the check for a positive value
    // also proves that the kill took place.
    float atKill = -1.0f;
    bool victimDone = false;
    Tween v = f.tweens.FromTo(Into(victim), 0.0f, 1.0f, 0.5f).SetId(&victimId).OnComplete([&] {
        victimDone = true;
    });
    // This ends at frame 15, halfway through the victim's 30 frames, so the kill happens inside
    // Update while the victim is still in play.
    f.tweens.FromTo(Into(quick), 0.0f, 1.0f, 0.25f).OnComplete([&] {
        f.tweens.KillById(&victimId);
        atKill = victim;
    });
    f.Run(60);
    EXPECT_GT(atKill, 0.0f);
    EXPECT_EQ(victim, atKill);
    EXPECT_FALSE(victimDone);
    EXPECT_FALSE(v.IsActive());
}

TEST(TweenManager, KillByIdFromItsOwnSetterOrCompletion) {
    Frames f;
    int id = 0;
    float value = 0.0f;
    bool done = false;
    // The setter stops its own tween halfway: no end value, no completion.
    Tween self = f.tweens
                     .FromTo<float>(
                         [&](float v) {
                             value = v;
                             // The setter also runs at creation, with 0, before the id is set. The
                             // threshold keeps that first call from killing anything; with linear
                             // steps of 0.1 the fifth Update reaches 0.5.
                             if (v >= 0.5f) {
                                 f.tweens.KillById(&id);
                             }
                         },
                         0.0f, 1.0f, 1.0f)
                     .SetEase(Ease::Linear)
                     .SetId(&id)
                     .OnComplete([&] { done = true; });
    // Twenty steps cover twice the duration, so a tween that survived its own kill would have
    // reached 1 and completed.
    f.Run(20, 0.1f);
    EXPECT_NEAR(value, 0.5f, 1e-6f);
    EXPECT_FALSE(done);
    EXPECT_FALSE(self.IsActive());

    // A completion that kills its own, already complete tween changes nothing.
    int other = 0;
    float second = 0.0f;
    Tween finished = f.tweens.FromTo(Into(second), 0.0f, 1.0f, 0.1f).SetId(&other).OnComplete([&] {
        f.tweens.KillById(&other);
    });
    // The tween completes in the first step. The second shows that the late kill left the value at
    // 1 and the handle still reports completion.
    f.Run(2, 0.1f);
    EXPECT_EQ(second, 1.0f);
    EXPECT_TRUE(finished.IsComplete());
}

TEST(TweenManager, KillLinkedStopsOnlyTheTargetsTweens) {
    Frames f;
    struct Target {
        float value = 0.0f;
    } doomed, kept;
    Tween linked = f.tweens.FromTo(Into(doomed.value), 0.0f, 1.0f, 0.5f).SetLink(&doomed);
    // Uses the doomed object's address as its id but links to the other object, so it tells the
    // two kinds of key apart.
    Tween tagged =
        f.tweens.FromTo(Into(kept.value), 0.0f, 1.0f, 0.5f).SetId(&doomed).SetLink(&kept);
    Sequence sequence = f.tweens.Sequence().SetLink(&doomed);
    float stepValue = 0.0f;
    Tween step = f.tweens.FromTo(Into(stepValue), 0.0f, 1.0f, 0.5f);
    sequence.Append(step);
    // The appended step still counts as active by its own: two plain tweens, the sequence and its
    // step make four.
    EXPECT_EQ(f.tweens.ActiveCount(), 4u);

    f.Run(5);
    f.tweens.KillLinked(&doomed);
    EXPECT_FALSE(linked.IsActive());
    EXPECT_FALSE(sequence.IsActive());
    // The step has no link itself; it stops because the sequence holding it was killed.
    EXPECT_FALSE(step.IsActive());
    EXPECT_TRUE(tagged.IsActive()); // its id is the target, not its link
    EXPECT_EQ(f.tweens.ActiveCount(), 1u);
    const float frozen = doomed.value;
    f.Run(40);
    EXPECT_EQ(doomed.value, frozen);
    EXPECT_EQ(kept.value, 1.0f);
}

TEST(TweenManager, TweensMadeDuringUpdateFirstAdvanceInTheNextUpdate) {
    Frames f;
    float first = 0.0f;
    float later = 0.0f;
    Tween made;
    f.tweens.FromTo(Into(first), 0.0f, 1.0f, 0.25f).OnComplete([&] {
        made = f.tweens.FromTo(Into(later), 10.0f, 20.0f, 1.0f).SetEase(Ease::Linear);
    });
    f.Run(15);
    ASSERT_TRUE(made.IsActive());
    // The quarter second tween completes in frame 15 and makes this one inside that Update. Had it
    // joined the same Update, it would already stand at about 10.167.
    EXPECT_EQ(later, 10.0f); // set at once, not yet advanced
    f.Run(1);
    EXPECT_NEAR(later, 10.0f + 10.0f * Frame, 1e-5f);

    // Made between frames (as a component's Update does): advances in the next Update.
    float outside = 0.0f;
    f.tweens.FromTo(Into(outside), 0.0f, 1.0f, 1.0f).SetEase(Ease::Linear);
    f.Run(1);
    EXPECT_NEAR(outside, Frame, 1e-6f);
}

TEST(TweenManager, HandlesOutliveTheirTweensAndTheManager) {
    Tween empty;
    EXPECT_FALSE(empty.IsActive());
    EXPECT_FALSE(empty.IsComplete());
    // Setters on a handle that was never given a tween do nothing and still return the handle, so
    // a chain needs no check first.
    empty.SetEase(Ease::Linear).SetId(&empty).OnComplete([] {});

    Tween orphan;
    {
        TweenManager tweens;
        float value = 0.0f;
        orphan = tweens.FromTo(Into(value), 0.0f, 1.0f, 1.0f);
        EXPECT_TRUE(orphan.IsActive());
    }
    EXPECT_FALSE(orphan.IsActive());
    // Losing the manager is not completion: the tween never reached its end, so both queries
    // answer false.
    EXPECT_FALSE(orphan.IsComplete());
    orphan.SetEase(Ease::Linear); // harmless once the manager is gone
}

#ifndef NDEBUG
// An Update run from a setter would add to the lists the outer Update walks.
// Tweens ending one after another among others still playing, some killed
// by id, some made as the others end: every frame the playing ones step in
// the order they were made, and each handle still reaches its own tween
// (its id, its ease, its completion) however many have ended before it.
TEST(TweenManager, ManyEndingAmongThePlayingLeaveEachHandleItsOwnTween) {
    Frames f;
    std::vector<std::string> stepped;
    std::vector<Tween> handles;
    std::vector<std::string> names;
    // The name is captured by value because the setter outlives this call. Creating a tween logs
    // its name too, through the start value set at once.
    const auto make = [&](const std::string& name, int frames) {
        names.push_back(name);
        handles.push_back(f.tweens
                              .FromTo<float>([&stepped, name](float) { stepped.push_back(name); },
                                             0.0f, 1.0f, static_cast<float>(frames) * Frame)
                              .OnComplete(f.Note(name)));
    };
    // a..h end at frames 1..8; z plays on.
    for (int i = 0; i < 8; ++i) {
        make(std::string(1, static_cast<char>('a' + i)), i + 1);
    }
    make("z", 100);
    int id = 0;
    handles[6].SetId(&id);  // g, killed before it ends
    f.Run(2);
    make("y", 100);  // made after a and b ended
    handles.back().SetEase(Ease::Linear);
    f.tweens.KillById(&id);
    // Drops the entry that making y just added, so that only the steps of the next frame are
    // compared.
    stepped.clear();
    f.Run(1);
    // In frame 3, c takes its last step and completes, g is missing because it was killed, and y
    // comes last because it was made after z.
    EXPECT_EQ(stepped, (std::vector<std::string>{"c", "d", "e", "f", "h", "z", "y"}));
    EXPECT_EQ(f.log, (std::vector<std::string>{"1:a", "2:b", "3:c"}));
    f.Run(5);
    EXPECT_EQ(f.log, (std::vector<std::string>{"1:a", "2:b", "3:c", "4:d", "5:e", "6:f", "8:h"}))
        << "g was killed";
    for (std::size_t i = 0; i < handles.size(); ++i) {
        EXPECT_EQ(handles[i].IsActive(), names[i] == "z" || names[i] == "y") << names[i];
    }
    // The handle of a tween made after the others ended still reaches it.
    float late = 0.0f;
    Tween last = f.tweens.FromTo(Into(late), 0.0f, 1.0f, 4.0f * Frame).SetEase(Ease::Linear);
    // Handle 8 is z. The id was on g before, but that tween is gone, so the kill now reaches z
    // alone.
    handles[8].SetId(&id);
    f.tweens.KillById(&id);
    f.Run(2);
    EXPECT_FLOAT_EQ(late, 0.5f);
    EXPECT_FALSE(handles[8].IsActive()) << "z killed by its id";
    EXPECT_TRUE(handles[9].IsActive());
    stepped.clear();
    f.Run(1);
    EXPECT_EQ(stepped, (std::vector<std::string>{"y"}));
}

TEST(TweenManagerDeathTest, UpdateMustNotBeCalledFromInsideItself) {
    TweenManager tweens;
    float value = 0.0f;
    // To is used because FromTo would call the setter at creation, and so run Update before the
    // statement that expects the death.
    tweens.To<float>([&value] { return value; }, [&tweens](float) { tweens.Update(0.1f); }, 1.0f,
                     1.0f);
    EXPECT_DEATH(tweens.Update(0.1f), "must not be called from inside itself");
}
#endif

} // namespace
} // namespace platform::tween
