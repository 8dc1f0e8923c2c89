/*
 * Runs the real scenes headless and checks that a wrong touch, a completed path and a hint each
 * change what is on screen and leave a matching "cue" event in the trace. Each test brings a
 * GameRun to the Play state, pushes pointer events, then compares two records of the same moment:
 * the live components and the trace file. Anything to be compared with later, such as a floater's
 * height, has to be read before the touch that changes it.
 */
#include "GameRun.h"

#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/visual/SpriteRenderer.h"
#include "play/FeedbackCues.h"
#include "rules/ScoreRules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace tileback::testing {
namespace {

using Kind = platform::InputEvent::Kind;

// The lowest-numbered of the 20 tiles that is not on the front path, so touching it is wrong. It
// gives -1 if the path covers the whole board, and the caller uses the result as an index
// unchecked.
int OutsideTile(GameRun& run) {
    const std::vector<int> front = run.Front();
    for (int t = 0; t < 20; ++t) {
        if (std::find(front.begin(), front.end(), t) == front.end()) {
            return t;
        }
    }
    return -1;
}

// Reads the trace file again on each call, so the result is a snapshot in trace order and must be
// fetched anew after more frames.
std::vector<nlohmann::json> Cues(GameRun& run, const std::string& kind) {
    std::vector<nlohmann::json> out;
    for (auto& e : run.TraceOf("cue")) {
        if (e["kind"] == kind) {
            out.push_back(e);
        }
    }
    return out;
}

// The floaters as the scene wires them.
platform::Text* Floater(GameRun& run, const std::string& name) {
    auto* cues = run.Engine().scenes.FindObjectOfType<FeedbackCues>();
    if (!cues) {
        return nullptr;
    }
    // Any name other than "WrongFloater" gives the bonus floater, a misspelt one included.
    return name == "WrongFloater" ? cues->wrongFloater : cues->bonusFloater;
}

float AnchoredY(platform::Text* text) {
    return text->Object().GetComponent<platform::RectTransform>()->AnchoredPosition().y;
}

TEST(FeedbackCues, AWrongTileShakesItsPictureFloatsMinusOnePercentAndIsTraced) {
    GameRun run({});
    ASSERT_TRUE(run.RunUntilState(GameState::Play));
    platform::Text* floater = Floater(run, "WrongFloater");
    ASSERT_NE(floater, nullptr);
    EXPECT_FALSE(floater->Object().ActiveSelf()) << "nothing shown before a wrong touch";
    const float home = AnchoredY(floater);
    const int wrong = OutsideTile(run);
    Tile* tile = run.Tracer()->tiles[wrong];
    // The shake is expected in the sprite's offset alone. Touch points are worked out from the
    // transform, so a moving transform would move the place a finger has to hit.
    const platform::Vec3 place = tile->GetTransform().Position();

    run.Push(Kind::PointerDown, run.TileScreen(wrong));
    const auto cues = Cues(run, "wrong");
    ASSERT_EQ(cues.size(), 1u);
    EXPECT_EQ(cues[0]["tile"], wrong);
    // The three bytes are the UTF-8 minus sign. The literal is split because a hex escape takes in
    // every hex digit after it, and the "1" would become part of the last byte.
    EXPECT_EQ(cues[0]["text"], "\xE2\x88\x92" "1 %");
    EXPECT_TRUE(floater->Object().ActiveSelf());
    EXPECT_EQ(floater->text, "\xE2\x88\x92" "1 %");

    float reach = 0.0f;
    // A shake passes through zero, so one sample could miss it; the largest offset over 12 frames
    // is kept.
    for (int i = 0; i < 12; ++i) {
        run.Frames(1);
        reach = std::max(reach, std::abs(tile->spriteRenderer->offset.x));
        EXPECT_EQ(tile->GetTransform().Position(), place) << "the hit area stays";
    }
    EXPECT_GT(reach, 0.05f) << "the picture shook";
    EXPECT_GT(AnchoredY(floater), home) << "the floater rises";
    EXPECT_LT(floater->color.a, 1.0f);
    run.Wait(FeedbackCues::kFloatTime);
    EXPECT_FALSE(floater->Object().ActiveSelf()) << "and is gone";
    EXPECT_EQ(tile->spriteRenderer->offset.x, 0.0f);
}

// Chain and BackNum are text because they go into the run as stored settings; the test turns them
// into numbers for the rule.
struct BonusCase {
    const char* chain;
    const char* backNum;
    const char* text;
};

class FeedbackBonus : public ::testing::TestWithParam<BonusCase> {};

TEST_P(FeedbackBonus, ACompletedPathFloatsItsBonusAndTracesIt) {
    const BonusCase& c = GetParam();
    GameRun run({.sets = {{"Chain", c.chain}, {"BackNum", c.backNum}}});
    ASSERT_TRUE(run.RunUntilState(GameState::Play));
    // Everything but the last tile is traced first. With a chain of 4 that is three tiles and a
    // lifted finger, then one touch on the fourth, which alone must bring the bonus.
    std::vector<int> front = run.Front();
    front.pop_back();
    run.Slide(front);
    EXPECT_TRUE(Cues(run, "bonus").empty()) << "no bonus before the path is complete";
    run.Slide({run.Front().back()});
    const auto cues = Cues(run, "bonus");
    ASSERT_EQ(cues.size(), 1u);
    EXPECT_FLOAT_EQ(cues[0]["value"].get<float>(),
                    ScoreRules::PatternBonus(std::stoi(c.chain), std::stoi(c.backNum)));
    EXPECT_EQ(cues[0]["text"], c.text);
    platform::Text* floater = Floater(run, "BonusFloater");
    EXPECT_TRUE(floater->Object().ActiveSelf());
    EXPECT_EQ(floater->text, c.text);
    EXPECT_TRUE(Cues(run, "wrong").empty());
}

INSTANTIATE_TEST_SUITE_P(Settings, FeedbackBonus,
                         ::testing::Values(BonusCase{"4", "2", "+11 bonus"},
                                           BonusCase{"5", "3", "+26 bonus"},
                                           BonusCase{"6", "4", "+48 bonus"}),
                         [](const auto& param) {
                             // Gives names such as 4_2, since a test name may hold only letters,
                             // digits and underscores.
                             return std::string(param.param.chain) + "_" + param.param.backNum;
                         });

TEST(FeedbackCues, AHintRingsTheTilesLeftAndIsTracedWithThem) {
    GameRun run({});
    ASSERT_TRUE(run.RunUntilState(GameState::Play));
    const std::vector<int> f = run.Front();
    run.Slide({f[0], f[1]});
    platform::SpriteRenderer* ring = run.Tracer()->tiles[f[2]]->hintRing;
    ASSERT_NE(ring, nullptr) << "the board's tiles carry a hint ring";
    EXPECT_FALSE(ring->Shows());
    ASSERT_TRUE(run.RunUntil([&] { return !Cues(run, "hint").empty(); }, 3.0));
    const auto cue = Cues(run, "hint").front();
    EXPECT_EQ(cue["tiles"], (std::vector<int>{f[2], f[3]}));
    // Two frames on, the ring check does not depend on the ring showing in the very frame that
    // wrote the trace.
    run.Frames(2);
    EXPECT_TRUE(ring->Shows()) << "an outline around the expected tile";
    EXPECT_GT(ring->GetTransform().localScale.x, 1.0f);
}

} // namespace
} // namespace tileback::testing
