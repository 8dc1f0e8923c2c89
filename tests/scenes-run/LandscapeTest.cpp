// SPDX-License-Identifier: MIT
// The game on a landscape screen: the board at full height on the left, the
// score and the time bar beside it; a portrait screen keeps the layout the
// scene was written with.
#include "GameRun.h"

#include "platform/render/Picture.h"
#include "platform/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace tileback::testing {
namespace {

struct Box {
    float left, top, right, bottom;
};

Box ScreenBox(platform::GameObject& object) {
    const std::array<platform::Vec2, 4> c = object.GetComponent<platform::RectTransform>()->ScreenCorners();
    Box b{c[0].x, c[0].y, c[0].x, c[0].y};
    for (const platform::Vec2& p : c) {
        b = {std::min(b.left, p.x), std::min(b.top, p.y), std::max(b.right, p.x), std::max(b.bottom, p.y)};
    }
    return b;
}

// Shown or not (the floaters and the ready text wait hidden).
Box Named(GameRun& run, const std::string& name) {
    platform::GameObject* found = nullptr;
    run.Engine().scenes.ForEachObject([&](platform::GameObject& o) {
        if (!found && o.Name() == name) {
            found = &o;
        }
    });
    EXPECT_NE(found, nullptr) << name;
    return found ? ScreenBox(*found) : Box{};
}

// A tile's face: the grey of an unlit tile, or lit in any colour, not the background.
bool TileFace(platform::Color c) { return std::max({c.r, c.g, c.b}) > 0.15f; }

TEST(Landscape, TheBoardStandsAtFullHeightBesideTheScoreAndTheTimeBar) {
    GameRun run({.draw = true, .width = 1280, .height = 720});
    run.Wait(0.5);
    const platform::Picture shot = run.GetApp().Screenshot();
    ASSERT_EQ(shot.width, 1280);
    // Down the middle of the board's second column: its tiles from near the top to near the bottom.
    const platform::Vec2 first = run.TileScreen(1);
    const platform::Vec2 last = run.TileScreen(17);
    ASSERT_EQ(first.x, last.x);
    const int x = static_cast<int>(first.x);
    int top = -1, bottom = -1;
    for (int y = 0; y < shot.height; ++y) {
        if (TileFace(shot.At(x, y))) {
            top = top < 0 ? y : top;
            bottom = y;
        }
    }
    EXPECT_LT(top, 0.06 * 720) << "the board reaches the top";
    EXPECT_GT(bottom, 0.94 * 720) << "and the bottom";
    int faces = 0;
    for (int y = top; y <= bottom; ++y) {
        faces += TileFace(shot.At(x, y));
    }
    EXPECT_GT(faces, 0.8 * (bottom - top)) << "five tiles, small gaps";

    // Beside it, clear of its right edge: the score, the time bar, the rule and the way back.
    // The board's right edge: from the last column's middle to its background.
    const platform::Vec2 right = run.TileScreen(3);
    int edge = static_cast<int>(right.x);
    while (edge < 1280 && TileFace(shot.At(edge + 1, static_cast<int>(right.y)))) {
        ++edge;
    }
    const float boardRight = static_cast<float>(edge);
    EXPECT_LT(boardRight, 640.0f) << "the board keeps to the left half";
    for (const char* name : {"ScoreText", "TimeBar", "Title", "ReturnButton"}) {
        const Box b = Named(run, name);
        EXPECT_GT(b.left, boardRight) << name;
        EXPECT_LE(b.right, 1280.0f) << name;
        EXPECT_GE(b.top, 0.0f) << name;
    }
    const Box bar = Named(run, "TimeBar");
    const Box score = Named(run, "ScoreText");
    EXPECT_LT(score.bottom, bar.top) << "the score over the bar";
    // The board's left is the screen's background colour, as is the right of the bar.
    const platform::Color bg = shot.At(5, 360);
    const platform::Color beyond = shot.At(1275, 700);
    EXPECT_NEAR(bg.r, 0.05f, 0.01f);
    EXPECT_NEAR(beyond.b, bg.b, 0.005f);
}

TEST(Landscape, APortraitScreenKeepsItsLayoutAndGetsItBackAfterTurning) {
    GameRun run({});
    run.Frames(2);
    const std::vector<std::string> names{"Title", "ScoreText", "TimeBar", "Hint", "ReadyText", "ReturnButton",
                                         "WrongFloater"};
    auto layout = [&] {
        std::vector<float> out;
        for (const std::string& name : names) {
            const Box b = Named(run, name);
            out.insert(out.end(), {b.left, b.top, b.right, b.bottom});
        }
        for (const int tile : {0, 19}) {
            const platform::Vec2 p = run.TileScreen(tile);
            out.insert(out.end(), {p.x, p.y});
        }
        return out;
    };
    const std::vector<float> portrait = layout();
    // As the scene file places them on a 540 × 960 screen (half its canvas units).
    const Box bar = Named(run, "TimeBar");
    EXPECT_FLOAT_EQ(bar.left, 270.0f - 220.0f);
    EXPECT_FLOAT_EQ(bar.top, (310.0f - 17.0f) / 2.0f);
    for (const platform::Vec2 size : {platform::Vec2{1280, 720}, {844, 390}}) {
        run.Engine().screenSize = size;
        run.Frames(2);
        EXPECT_NE(layout(), portrait) << size.x << " turned";
        EXPECT_GT(Named(run, "TimeBar").left, run.TileScreen(3).x) << size.x;
        run.Engine().screenSize = {540, 960};
        run.Frames(2);
        EXPECT_EQ(layout(), portrait) << size.x << " back";
    }
    // A screen wider than tall but short of 16:10 keeps the portrait layout too.
    run.Engine().screenSize = {1000, 720};
    run.Frames(2);
    EXPECT_LT(Named(run, "TimeBar").bottom, run.TileScreen(0).y);
}

TEST(Landscape, ATallPhoneKeepsTheBoardsSidesOnTheScreen) {
    for (const auto& [width, height] : {std::pair{390, 844}, {300, 960}, {540, 960}}) {
        GameRun run({.width = width, .height = height});
        run.Frames(2);
        platform::Camera* camera = platform::MainCamera(run.Engine());
        const float half = 0.75f * camera->PixelsPerUnit(run.Engine().screenSize);
        EXPECT_GE(run.TileScreen(0).x - half, 0.0f) << width;
        EXPECT_LE(run.TileScreen(3).x + half, static_cast<float>(width)) << width;
        if (width == 540) {
            EXPECT_FLOAT_EQ(camera->PixelsPerUnit(run.Engine().screenSize), 960.0f / 15.2f)
                << "a 9:16 screen sees the scene's own view";
        }
    }
}

} // namespace
} // namespace tileback::testing
