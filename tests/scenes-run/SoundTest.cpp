// SPDX-License-Identifier: MIT
// The game's sounds as its trace tells them, on the real scene data, headless
// (no device: the run is silent, the sounds are still asked for and traced).
#include "GameRun.h"

#include "platform/core/SoundService.h"
#include "play/SoundNames.h"
#include "play/TimeKeeper.h"
#include "scenes/HowToPlayGuide.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace tileback::testing {
namespace {

using Kind = platform::InputEvent::Kind;

struct Heard {
    std::string name;
    int frame;
    bool operator==(const Heard&) const = default;
};

std::vector<Heard> Sounds(GameRun& run) {
    std::vector<Heard> out;
    for (auto& e : run.TraceOf("sound")) {
        out.push_back({e["name"].get<std::string>(), e["frame"].get<int>()});
    }
    return out;
}

std::vector<std::string> Names(const std::vector<Heard>& heard) {
    std::vector<std::string> out;
    for (const Heard& h : heard) {
        out.push_back(h.name);
    }
    return out;
}

std::vector<int> FramesOf(const std::vector<nlohmann::json>& events) {
    std::vector<int> out;
    for (const auto& e : events) {
        out.push_back(e["frame"].get<int>());
    }
    return out;
}

std::vector<int> SoundFrames(const std::vector<Heard>& heard, std::string_view name) {
    std::vector<int> out;
    for (const Heard& h : heard) {
        if (h.name == name) {
            out.push_back(h.frame);
        }
    }
    return out;
}

// The trace's events of `type` whose `key` is `value`.
std::vector<nlohmann::json> Events(GameRun& run, const std::string& type, const std::string& key,
                                   const std::string& value) {
    std::vector<nlohmann::json> out;
    for (auto& e : run.TraceOf(type)) {
        if (e[key] == value) {
            out.push_back(e);
        }
    }
    return out;
}

int OutsideTile(GameRun& run) {
    const std::vector<int> front = run.Front();
    for (int t = 0; t < 20; ++t) {
        if (std::find(front.begin(), front.end(), t) == front.end()) {
            return t;
        }
    }
    return -1;
}

// From the title to the result screen: three menu taps, a pattern traced
// whole, a wrong tile, the countdown's last 10 s and its end, and the first
// score of a fresh data directory, a new best. The round lasts 14 s.
std::vector<Heard> PlayScriptedRound(GameRun& run, void (*adjust)(platform::SoundService&)) {
    if (adjust) {
        adjust(*run.Engine().services.Find<platform::SoundService>());
    }
    run.Play("0.5 tap Start\n1.3 tap Chain4\n1.8 tap BackNum2\n");
    EXPECT_TRUE(run.RunUntilState(GameState::Play));
    run.Slide(run.Front());
    run.Push(Kind::PointerDown, run.TileScreen(OutsideTile(run)));
    run.Push(Kind::PointerUp, run.TileScreen(OutsideTile(run)));
    EXPECT_TRUE(run.RunUntil([&] { return !run.TraceOf("result").empty(); }, 30.0));
    return Sounds(run);
}

GameRun::Settings Round() { return {.scene = "Title", .timeLimit = 14.0}; }

TEST(Sound, AScriptedRoundIsHeardFromTheFirstTapToTheNewBest) {
    GameRun run(Round());
    const std::vector<Heard> heard = PlayScriptedRound(run, nullptr);
    const std::vector<std::string> expected{
        "tap",     "tap",     "tap",           // Start, a chain, a back number
        "correct", "correct", "correct", "correct", "path-complete",
        "wrong",   "last-10s", "time-up",      "new-best"};
    EXPECT_EQ(Names(heard), expected);

    // Each is heard in the frame of what it tells.
    EXPECT_EQ(SoundFrames(heard, sound::kWrong), FramesOf(Events(run, "cue", "kind", "wrong")));
    EXPECT_EQ(SoundFrames(heard, sound::kPathComplete),
              FramesOf(Events(run, "cue", "kind", "bonus")));
    // A correct touch starts its tile's effect once for each of the judging's steps.
    std::vector<int> correctFrames = FramesOf(Events(run, "effect", "effect", "CorrectTouch"));
    correctFrames.erase(std::unique(correctFrames.begin(), correctFrames.end()), correctFrames.end());
    EXPECT_EQ(SoundFrames(heard, sound::kCorrect), correctFrames) << "one sound a correct touch";
    EXPECT_EQ(SoundFrames(heard, sound::kTimeUp), FramesOf(Events(run, "state", "state", "Timeup")));
    const auto timeUp = SoundFrames(heard, sound::kTimeUp);
    ASSERT_EQ(timeUp.size(), 1u);
    const auto last = SoundFrames(heard, sound::kLastSeconds);
    ASSERT_EQ(last.size(), 1u);
    // 10 s of steps (600 frames of 1/60 s) before the time is up.
    EXPECT_EQ(timeUp[0] - last[0], 600);
    EXPECT_EQ(SoundFrames(heard, sound::kNewBest), FramesOf(run.TraceOf("result")));
    EXPECT_TRUE(run.TraceOf("result")[0]["newBest"].get<bool>());
}

// The trace is of what the game asked for: a muted or quiet game traces the
// same sounds in the same frames, so a round traces alike however it is heard.
struct Quiet {
    const char* name;
    void (*adjust)(platform::SoundService&);
};

class SoundWhenQuiet : public ::testing::TestWithParam<Quiet> {};

TEST_P(SoundWhenQuiet, TracesTheSameSoundsAsAtFullVolume) {
    GameRun loud(Round());
    const std::vector<Heard> expected = PlayScriptedRound(loud, nullptr);
    GameRun quiet(Round());
    const std::vector<Heard> heard = PlayScriptedRound(quiet, GetParam().adjust);
    EXPECT_EQ(heard, expected);
    EXPECT_FALSE(quiet.Engine().services.Find<platform::SoundService>()->Audible());
}

INSTANTIATE_TEST_SUITE_P(
    Settings, SoundWhenQuiet,
    ::testing::Values(Quiet{"Muted", [](platform::SoundService& s) { s.SetMuted(true); }},
                      Quiet{"VolumeZero", [](platform::SoundService& s) { s.SetVolume(0); }}),
    [](const auto& param) { return std::string(param.param.name); });

// The warning comes 10 s before the end, and only in a round longer than that.
struct LimitCase {
    double timeLimit;
    int warnings;
};

class SoundLastSeconds : public ::testing::TestWithParam<LimitCase> {};

TEST_P(SoundLastSeconds, IsHeardOnlyWhenTheRoundIsLongerThanTenSeconds) {
    const LimitCase& c = GetParam();
    GameRun run({.timeLimit = c.timeLimit});
    ASSERT_TRUE(run.RunUntilState(GameState::Play));
    const double start = run.Time();
    ASSERT_TRUE(run.RunUntilState(GameState::Finish));
    const std::vector<Heard> heard = Sounds(run);
    EXPECT_EQ(SoundFrames(heard, sound::kLastSeconds).size(), static_cast<std::size_t>(c.warnings));
    EXPECT_EQ(SoundFrames(heard, sound::kTimeUp).size(), 1u);
    if (c.warnings == 1) {
        for (auto& e : run.TraceOf("sound")) {
            if (e["name"] == sound::kLastSeconds) {
                EXPECT_NEAR(e["t"].get<double>() - start, c.timeLimit - TimeKeeper::kFinalSeconds,
                            1.0 / 60 + 1e-9);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Limits, SoundLastSeconds,
                         ::testing::Values(LimitCase{5.0, 0}, LimitCase{10.0, 0},
                                           LimitCase{10.5, 1}, LimitCase{13.0, 1}),
                         [](const auto& param) {
                             return "Limit" + std::to_string(static_cast<int>(param.param.timeLimit * 10));
                         });

// No new best, no fanfare: a second round scoring 0 after a best of some.
TEST(Sound, AResultWithoutANewBestIsSilent) {
    platform::testing::TempDirectory data("tileback-sound-data");
    {
        GameRun first({.timeLimit = 3.0, .autoplay = 1.0f, .dataDir = data.Path().string()});
        ASSERT_TRUE(first.RunUntil([&] { return !first.TraceOf("result").empty(); }, 30.0));
        ASSERT_TRUE(first.TraceOf("result")[0]["newBest"].get<bool>());
        EXPECT_EQ(SoundFrames(Sounds(first), sound::kNewBest).size(), 1u);
    }
    GameRun second({.timeLimit = 3.0, .dataDir = data.Path().string()});
    ASSERT_TRUE(second.RunUntil([&] { return !second.TraceOf("result").empty(); }, 30.0));
    EXPECT_FALSE(second.TraceOf("result")[0]["newBest"].get<bool>());
    EXPECT_FALSE(second.TraceOf("result")[0]["newSettingBest"].get<bool>());
    EXPECT_TRUE(SoundFrames(Sounds(second), sound::kNewBest).empty());
}

// The guided round is heard as a round is, without a countdown's sounds.
TEST(Sound, TheGuidedRoundSoundsItsTilesAndPaths) {
    GameRun run({.scene = "HowToPlay", .seed = 5});
    auto guide = [&] { return run.Engine().scenes.FindObjectOfType<HowToPlayGuide>(); };
    ASSERT_TRUE(run.RunUntil([&] { return guide()->CurrentStep() == HowToPlayGuide::Step::Trace; },
                             20.0));
    run.Slide(run.Front());
    run.Frames(2);
    run.Push(Kind::PointerDown, run.TileScreen(OutsideTile(run)));
    run.Push(Kind::PointerUp, run.TileScreen(OutsideTile(run)));
    EXPECT_EQ(Names(Sounds(run)),
              (std::vector<std::string>{"correct", "correct", "correct", "path-complete", "wrong"}));
}

} // namespace
} // namespace tileback::testing
