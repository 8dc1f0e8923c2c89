// SPDX-License-Identifier: MIT
#include "board/Tile.h"

#include "platform/visual/LineRenderer.h"
#include "platform/visual/SpriteRenderer.h"
#include "platform/scene/Engine.h"

#include "support/EngineFrames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace tileback {
namespace {

using platform::Color;
using platform::Vec3;

// The colour a correct touch settles on. kRest, below it, is the dim grey that a wrong touch, a
// mark, a hint and a pattern-correct fade all end at.
constexpr Color kCyan{0, 1, 1, 1};
constexpr Color kRest{0.2f, 0.2f, 0.2f, 1};

// One tile with a sprite and a line on a child, at (1, 2, 0), in a fresh engine.
struct TileFixture : ::testing::Test {
    platform::Engine engine;
    Tile* tile = nullptr;
    platform::SpriteRenderer* sprite = nullptr;
    platform::LineRenderer* line = nullptr;

    // The tile is added last because it looks up the sprite and the child's line as it is set up,
    // before any frame runs. A renderer created after it would not be found.
    TileFixture() {
        auto& object = engine.scenes.CreateObject("Tile 0");
        object.transform.localPosition = {1, 2, 0};
        sprite = object.AddComponent<platform::SpriteRenderer>();
        // Differs from kCyan and kRest, so the setup test would notice a tile that painted over
        // the colour the scene gave it.
        sprite->color = {0.5f, 0.5f, 0.5f, 1};
        line = engine.scenes.CreateObject("Line", &object).AddComponent<platform::LineRenderer>();
        // A start point away from the origin, so the setup test can tell that the tile itself
        // moved it to (0, 0, 0).
        line->SetPosition(0, {9, 9, 9});
        tile = object.AddComponent<Tile>();
    }
    void Seconds(double s) { platform::testing::RunSeconds(engine, s); }
    // Distance between the line's two points. The tests take a length of 0 to mean that the line
    // has been erased.
    float LineLength() const { return (line->positions[1] - line->positions[0]).Length(); }
    float Scale() const { return tile->GetTransform().localScale.x; }
};

// Compares each channel on its own, so a failure names the one that is off. The tolerance allows
// for float rounding in tweened values.
void ExpectColor(Color actual, Color expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.r, expected.r, tolerance);
    EXPECT_NEAR(actual.g, expected.g, tolerance);
    EXPECT_NEAR(actual.b, expected.b, tolerance);
    EXPECT_NEAR(actual.a, expected.a, tolerance);
}

TEST_F(TileFixture, SetUpFindsItsRenderersAndKeepsTheSceneColour) {
    EXPECT_EQ(tile->spriteRenderer, sprite);
    EXPECT_EQ(tile->lineRenderer, line);
    EXPECT_EQ(line->startWidth, 0.13f);
    EXPECT_EQ(line->endWidth, 0.13f);
    EXPECT_EQ(line->positions[0], (Vec3{0, 0, 0}));
    ExpectColor(sprite->color, {0.5f, 0.5f, 0.5f, 1});
}

TEST_F(TileFixture, LinesReachEightyPercentOfTheWayAndZeroTowardItself) {
    // The fixture put the tile at (1, 2, 0), so this target is the tile's own place and there is
    // no distance to cover.
    tile->DrawLine({1, 2, 0});
    EXPECT_EQ(LineLength(), 0.0f);
    // From x = 1 to x = 2.7 is 1.7, and 80 % of that is the 1.36 expected below.
    tile->DrawLine({2.7f, 2, 0});
    EXPECT_NEAR(LineLength(), 1.36f, 1e-5f);
}

TEST_F(TileFixture, PointerEnterEmitsTheTileId) {
    std::vector<int> seen;
    auto sub = tile->onTouchEnter.Subscribe([&](const int& id) { seen.push_back(id); });
    tile->SetTileId(13);
    // The argument 1 is not what gets emitted: subscribers receive the id from SetTileId. Entering
    // twice emits twice, so repeats have to be handled by whoever subscribes.
    tile->OnPointerEnter(1);
    tile->OnPointerEnter(1);
    EXPECT_EQ(seen, (std::vector<int>{13, 13}));
}

TEST_F(TileFixture, CorrectTouchLeavesCyanWithItsLineUntilAPatternCorrectFadesAndErases) {
    tile->DrawLine({2.7f, 2, 0});
    tile->EmitCorrectTouchEffect();
    // No frame has run yet, so the jump to 1.3 happens inside the call. Only the way back to 1 is
    // tweened.
    EXPECT_NEAR(Scale(), 1.3f, 1e-5f);
    Seconds(0.5);
    ExpectColor(sprite->color, kCyan);
    ExpectColor(line->color, kCyan);
    EXPECT_NEAR(Scale(), 1.0f, 1e-5f);
    EXPECT_GT(LineLength(), 1.0f);
    tile->EmitPatternCorrectEffect();
    // At 0.2 s the fade is still running, and by 0.45 s it is over. Checking on both sides shows
    // that the line goes with the fade's completion, not with its start.
    Seconds(0.2);
    EXPECT_GT(LineLength(), 1.0f) << "erased only at the end";
    Seconds(0.25);
    ExpectColor(sprite->color, kRest);
    EXPECT_EQ(LineLength(), 0.0f);
}

TEST_F(TileFixture, IncorrectTouchErasesTheLineAtOnceAndFlashesBrighterThanWhite) {
    tile->DrawLine({2.7f, 2, 0});
    tile->EmitIncorrectTouchEffect();
    EXPECT_EQ(LineLength(), 0.0f);
    // Values above 1 must reach the sprite unclamped, in alpha as well as in red. The flash is set
    // within the call, before the first frame.
    ExpectColor(sprite->color, {1.8f, 1.0f, 1.0f, 1.8f});
    Seconds(0.45);
    ExpectColor(sprite->color, kRest);
    EXPECT_NEAR(Scale(), 1.0f, 1e-5f);
}

TEST_F(TileFixture, AMarkDuringACorrectTouchStopsTheScaleWhereItStands) {
    tile->EmitCorrectTouchEffect();
    Seconds(0.1);
    // The mark stops the touch's tweens without completing them and does not tween the scale
    // itself, so the scale stays between 1.3 and 1.
    tile->EmitMarkEffect();
    const float stopped = Scale();
    EXPECT_GT(stopped, 1.0f);
    EXPECT_LT(stopped, 1.3f);
    Seconds(1.2);
    // Exact equality, because after the mark nothing should write the scale any more.
    EXPECT_EQ(Scale(), stopped);
    ExpectColor(sprite->color, kRest);
}

TEST_F(TileFixture, ASecondMarkRestartsFromGreenWithoutErasingTheLineFirst) {
    tile->EmitMarkEffect();
    // Halfway through the first mark, which would end and erase the line at 1.0 s if it were left
    // alone.
    Seconds(0.5);
    tile->DrawLine({2.7f, 2, 0});
    tile->EmitMarkEffect();
    ExpectColor(sprite->color, {0, 1, 0, 1});
    EXPECT_GT(LineLength(), 1.0f) << "the stopped tween did not erase the line";
    // Now 1.4 s after the first mark began, past its own end, so a line that is still there proves
    // the first completion never ran. The second mark is at 0.9 s here and at 1.05 s at the last
    // check, on either side of its end.
    Seconds(0.9);
    EXPECT_GT(LineLength(), 1.0f) << "the second mark runs a full second";
    Seconds(0.15);
    EXPECT_EQ(LineLength(), 0.0f);
}

TEST_F(TileFixture, AHintDuringAMarkRunsAlongsideAndBothEndAtRest) {
    tile->DrawLine({2.7f, 2, 0});
    tile->EmitMarkEffect();
    Seconds(0.2);
    tile->EmitHintEffect();
    // The mark is 0.9 s old here and still has 0.1 s to go, so only the hint's completion can have
    // erased the line.
    Seconds(0.7);
    EXPECT_EQ(LineLength(), 0.0f) << "the hint's end erased the line";
    Seconds(0.2);
    ExpectColor(sprite->color, kRest);
}

// What follows a wrong touch's effect on the tile, by the next effect started
// halfway through its shake (none: the shake runs out alone).
enum class Next { None, Mark, Correct, WrongAgain };

struct ShakeCase {
    // Becomes the last part of the generated test's name, so it must be unique and hold only
    // letters, digits or underscores.
    const char* name;
    Next next;
};

void Start(Tile& tile, Next next) {
    switch (next) {
    case Next::None:
        break;
    case Next::Mark:
        tile.EmitMarkEffect();
        break;
    case Next::Correct:
        tile.EmitCorrectTouchEffect();
        break;
    case Next::WrongAgain:
        tile.EmitIncorrectTouchEffect();
        break;
    }
}

// Joins the ready-built tile of the fixture with a parameter, so one test body can use both `tile`
// and GetParam().
class TileShake : public TileFixture, public ::testing::WithParamInterface<ShakeCase> {};

TEST_P(TileShake, AWrongTouchShakesThePictureAloneAndItEndsCentred) {
    const Vec3 place = tile->GetTransform().localPosition;
    tile->EmitIncorrectTouchEffect();
    float reach = 0.0f;
    // The interrupting effect starts after ten frames of shaking. The remaining fifty must be
    // enough for it to settle too, including a second full shake.
    for (int frame = 0; frame < 60; ++frame) {
        if (frame == 10) {
            Start(*tile, GetParam().next);
        }
        platform::testing::RunFrame(engine);
        // Keeps the widest swing to either side over all frames, so the upper limit below also
        // covers a shake restarted on top of another.
        reach = std::max(reach, std::abs(sprite->offset.x));
        EXPECT_EQ(sprite->offset.y, 0.0f);
        // The object, and with it the hit area the judging uses, stays put.
        EXPECT_EQ(tile->GetTransform().localPosition, place);
    }
    EXPECT_GT(reach, Tile::kShakeReach * 0.5f) << "a shake that can be seen";
    EXPECT_LE(reach, Tile::kShakeReach);
    // Exact zero, since an interrupted shake must put the picture back as well. Otherwise the tile
    // would stay drawn beside its hit area.
    EXPECT_EQ(sprite->offset.x, 0.0f) << "back in the centre";
}

INSTANTIATE_TEST_SUITE_P(
    Interrupts, TileShake,
    ::testing::Values(ShakeCase{"Alone", Next::None}, ShakeCase{"ThenMark", Next::Mark},
                      ShakeCase{"ThenCorrect", Next::Correct},
                      ShakeCase{"ThenWrongAgain", Next::WrongAgain}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(TileHintRing, AHintPulsesTheRingOutwardAndLeavesItInvisible) {
    platform::Engine engine;
    auto& object = engine.scenes.CreateObject("Tile 0");
    object.AddComponent<platform::SpriteRenderer>();
    // Created before the Tile is added, because the tile looks for its ring during setup.
    auto* ring =
        engine.scenes.CreateObject("HintRing", &object).AddComponent<platform::SpriteRenderer>();
    ring->color = {0.5f, 1, 1, 0};
    Tile* tile = object.AddComponent<Tile>();
    ASSERT_EQ(tile->hintRing, ring);
    EXPECT_FALSE(ring->Shows()) << "unseen until a hint";
    tile->EmitHintEffect();
    platform::testing::RunFrame(engine);
    platform::testing::RunFrame(engine);
    EXPECT_GT(ring->color.a, 0.8f);
    const float early = ring->GetTransform().localScale.x;
    platform::testing::RunSeconds(engine, 0.3);
    EXPECT_GT(ring->GetTransform().localScale.x, early) << "it grows outward";
    EXPECT_GT(ring->color.a, 0.0f);
    // The tile's next effect stops the tile's tweens, never the ring's pulse.
    tile->EmitMarkEffect();
    // Roughly 0.7 s after the hint, the pulse has run to its end although a mark started in
    // between.
    platform::testing::RunSeconds(engine, 0.4);
    EXPECT_EQ(ring->color.a, 0.0f);
    EXPECT_FALSE(ring->Shows());
}

} // namespace
} // namespace tileback
