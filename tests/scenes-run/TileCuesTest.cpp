// SPDX-License-Identifier: MIT
#include "GameRun.h"

#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/visual/SpriteRenderer.h"
#include "play/FeedbackCues.h"
#include "records/RoundArchive.h"
#include "replay/RoundReplay.h"
#include "settings/PlayerSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

namespace tileback::testing {
namespace {

using Kind = platform::InputEvent::Kind;
using platform::Shape;

// A round of the real scene data with the player's settings changed before
// its first step.
struct Round {
    // The run member is built before this body, so its engine already exists here, and no frame
    // has been stepped yet. Starting from the current settings leaves every field but these two as
    // it was.
    explicit Round(bool colourCues, bool reducedMotion = false) {
        PlayerSettings s = Settings::Of(run.Engine()).Current();
        s.colourCues = colourCues;
        s.reducedMotion = reducedMotion;
        Settings::Of(run.Engine()).Set(s);
    }
    platform::SpriteRenderer* Cue(int tile) { return run.Tracer()->tiles[tile]->cue; }
    // The tile whose cue shows now, if any.
    std::optional<int> Cued() {
        // A cue counts as shown by its alpha alone, and a tile without a cue is passed over. With
        // several showing, the lowest tile number is returned.
        for (int t = 0; t < 20; ++t) {
            if (Cue(t) && Cue(t)->color.a > 0.0f) {
                return t;
            }
        }
        return std::nullopt;
    }
    // Gives the lowest of the 20 tiles that is not in the front pattern, so touching it is judged
    // wrong. With a front of 0, 1 and 3 that is tile 2; -1 means that the front holds them all.
    int OutsideFront() {
        const std::vector<int> front = run.Front();
        for (int t = 0; t < 20; ++t) {
            if (std::find(front.begin(), front.end(), t) == front.end()) {
                return t;
            }
        }
        return -1;
    }
    GameRun run{{}};
};

TEST(TileCues, EachStateOfATileCarriesItsOwnShapeWhenTheCuesAreOn) {
    Round round(true);
    // The opening run marks the tiles of its paths: a dot on each.
    ASSERT_TRUE(round.run.RunUntil([&] { return round.Cued().has_value(); }, 5));
    EXPECT_EQ(round.Cue(*round.Cued())->shape, Shape::Circle);
    ASSERT_TRUE(round.run.RunUntilState(GameState::Play));

    const std::vector<int> front = round.run.Front();
    round.run.Push(Kind::PointerDown, round.run.TileScreen(front[0]));
    // No frames are asked for between the push and this check, so the shape has to be set by the
    // time Push returns.
    EXPECT_EQ(round.Cue(front[0])->shape, Shape::Check) << "a correct touch: a tick";
    // The pointer is still down during this second; it is lifted only after the tick has been
    // checked.
    round.run.Wait(1.0);
    EXPECT_GT(round.Cue(front[0])->color.a, 0.5f) << "the tick stays as the cyan does";
    round.run.Push(Kind::PointerUp, round.run.TileScreen(front[0]));

    const int wrong = round.OutsideFront();
    round.run.Push(Kind::PointerDown, round.run.TileScreen(wrong));
    EXPECT_EQ(round.Cue(wrong)->shape, Shape::Cross) << "a wrong touch: a cross";
    EXPECT_GT(round.Cue(wrong)->color.a, 0.5f);
    round.run.Push(Kind::PointerUp, round.run.TileScreen(wrong));
    round.run.Wait(0.5);
    // Compared with exactly zero, since Cued takes any alpha above zero as a cue that shows.
    EXPECT_EQ(round.Cue(wrong)->color.a, 0.0f) << "gone with the flash";
}

TEST(TileCues, NoShapeShowsWhenTheyAreOff) {
    Round round(false);
    bool anyShown = false;
    // The cues are sampled inside the predicate, each time it is asked, because one that showed
    // briefly during the opening would be gone by the time play starts. Once set, anyShown stays
    // set.
    ASSERT_TRUE(round.run.RunUntil(
        [&] {
            anyShown = anyShown || round.Cued().has_value();
            // The controller is tested first, so the state is asked for only once there is one.
            return round.run.Controller() && round.run.State() == GameState::Play;
        },
        10));
    EXPECT_FALSE(anyShown);
    // Without this the test would also pass if the opening had shown nothing at all.
    EXPECT_FALSE(round.run.TraceOf("effect").empty()) << "the tiles did show the paths";
}

TEST(ReducedMotion, AWrongTileFlashesWithoutShakingAndTheFloaterFadesWhereItIs) {
    Round round(false, true);
    ASSERT_TRUE(round.run.RunUntilState(GameState::Play));
    auto* cues = round.run.Engine().scenes.FindObjectOfType<FeedbackCues>();
    ASSERT_NE(cues, nullptr);
    platform::Text* floater = cues->wrongFloater;
    auto* rect = floater->Object().GetComponent<platform::RectTransform>();
    // The resting height is taken before the wrong touch, as the mark that each later frame is
    // held against.
    const float home = rect->AnchoredPosition().y;
    const int wrong = round.OutsideFront();
    Tile* tile = round.run.Tracer()->tiles[wrong];
    round.run.Push(Kind::PointerDown, round.run.TileScreen(wrong));
    EXPECT_EQ(round.run.TraceOf("cue").size(), 1u) << "still told, as ever";
    // Offset and height are checked in each frame, since a shake or a rise that had come back to
    // rest would pass a single check at the end. Twenty frames of 1/60 s are about 0.33 s, so the
    // fade and the flash are looked at while both are under way.
    for (int i = 0; i < 20; ++i) {
        round.run.Frames(1);
        EXPECT_EQ(tile->spriteRenderer->offset.x, 0.0f) << "no shake";
        EXPECT_EQ(rect->AnchoredPosition().y, home) << "no rise";
    }
    EXPECT_LT(floater->color.a, 1.0f) << "it fades";
    EXPECT_GT(tile->spriteRenderer->color.r, tile->defaultColor.r) << "the flash is there";
}

// The shapes and the stillness are for the eyes alone: a round played with
// both replays, where neither is set, to the score it claims.
TEST(TileCues, ARoundPlayedWithCuesAndReducedMotionReplaysToItsScoreWithoutThem) {
    // The settings are changed before the first step, so the whole round is played with them.
    GameRun run({.timeLimit = 8.0, .seed = 5, .autoplay = 0.6f});
    PlayerSettings s = Settings::Of(run.Engine()).Current();
    s.colourCues = true;
    s.reducedMotion = true;
    Settings::Of(run.Engine()).Set(s);
    ASSERT_TRUE(
        run.RunUntil([&] { return run.Engine().scenes.Current()->Name() == "Result"; }, 40));
    run.Frames(1);
    RoundArchive archive(run.DataDir().Path().string());
    // With a single file in the archive, the front one can only be the round just played.
    ASSERT_EQ(archive.Files().size(), 1u);
    std::ifstream in(archive.Files().front(), std::ios::binary);
    // Binary mode and stream buffer iterators keep each byte as stored, with no whitespace
    // skipped.
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A round without cues would replay alike whatever the settings, and so prove nothing.
    EXPECT_FALSE(run.TraceOf("cue").empty()) << "the round had wrong tiles or hints to show";
    // The replay is given only the archived bytes and the scene data, nothing of this run's
    // settings.
    const RoundVerdict verdict =
        VerifyRound(bytes, std::string(TILEBACK_SOURCE_DIR) + "/scenes-data");
    EXPECT_EQ(verdict.kind, RoundVerdict::Kind::Matches) << verdict.error;
    // The replayed score is also held against the one the game itself stored for its result.
    EXPECT_EQ(verdict.score, std::stoi(*Storage::Get(run.Engine(), "Score")));
}

} // namespace
} // namespace tileback::testing
