// SPDX-License-Identifier: MIT
#include "platform/render/UiPass.h"
#include "platform/render/DrawBatch.h"
#include "platform/render/DrawList.h"
#include "platform/render/Raster.h"
#include "platform/render/RenderAssets.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollView.h"
#include "platform/render/UiDrawContext.h"
#include "platform/ui/UiDrawable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

// A widget written outside the UI layer, as a newcomer would write one: it
// fills its rectangle with a colour and notes each call it gets.
struct Swatch : Component, UiDrawable {
    std::string name;
    Rgba8 colour;
    std::vector<std::string>* log = nullptr;

    void DrawUi(UiDrawContext& c) override {
        log->push_back(name + " draw");
        const Vec2 lo = c.rect->LocalMin();
        const Vec2 s = c.rect->Size();
        c.batch.UseSolid();
        const Vec2 p[4] = {c.ToScreen(lo.x, lo.y + s.y), c.ToScreen(lo.x + s.x, lo.y + s.y),
                           c.ToScreen(lo.x + s.x, lo.y), c.ToScreen(lo.x, lo.y)};
        c.batch.Quad(p, colour);
    }
    void BeginChildren(UiDrawContext&) override { log->push_back(name + " begin"); }
    void EndChildren(UiDrawContext&) override { log->push_back(name + " end"); }
};

// A canvas on a screen of 108 × 192 pixels: a tenth of the reference
// resolution, so the canvas point (x, y) is the pixel (54 + x / 10, 96 - y / 10).
struct UiPassTest : ::testing::Test {
    Engine engine;
    RenderAssets assets{"."};
    DrawList list;
    Raster raster;
    std::vector<std::string> log;
    GameObject* canvas = nullptr;

    UiPassTest() {
        engine.screenSize = {108.0f, 192.0f};
        canvas = &engine.scenes.CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
    }
    // A swatch of `size` canvas units centred at `at`.
    Swatch& Add(const std::string& name, GameObject* parent, Vec2 at, Vec2 size, Rgba8 colour) {
        GameObject& o = engine.scenes.CreateObject(name, parent);
        auto* rect = o.AddComponent<RectTransform>();
        rect->sizeDelta = size;
        rect->SetAnchoredPosition(at);
        auto* swatch = o.AddComponent<Swatch>();
        swatch->name = name;
        swatch->colour = colour;
        swatch->log = &log;
        return *swatch;
    }
    void Draw() {
        list.Reset(108, 192);
        DrawBatch batch(list, assets);
        UiPass pass;
        pass.Record(engine, batch);
        raster.Resize(108, 192);
        list.Rasterise(raster, raster.Whole());
    }
    std::uint32_t At(int x, int y) const {
        return raster.Pixels()[static_cast<std::size_t>(y) * 108u + static_cast<std::size_t>(x)];
    }
};

constexpr Rgba8 kRed{255, 0, 0, 255};
constexpr Rgba8 kGreen{0, 255, 0, 255};
constexpr Rgba8 kBlue{0, 0, 255, 255};

TEST_F(UiPassTest, AWidgetOfItsOwnIsCalledAroundItsChildrenInHierarchyOrder) {
    Swatch& a = Add("a", canvas, {0, 0}, {400, 400}, kRed);
    Add("b", &a.Object(), {0, 0}, {100, 100}, kGreen);
    Add("hidden", &a.Object(), {0, 0}, {100, 100}, kGreen).Object().SetActive(false);
    // A second drawable on the same object: its EndChildren comes first.
    auto* second = a.Object().AddComponent<Swatch>();
    second->name = "a2";
    second->log = &log;
    Add("c", canvas, {0, 0}, {100, 100}, kBlue);
    Draw();
    EXPECT_EQ(log, (std::vector<std::string>{"a draw", "a2 draw", "a begin", "a2 begin", "b draw",
                                             "b begin", "b end", "a2 end", "a end", "c draw",
                                             "c begin", "c end"}));
}

TEST_F(UiPassTest, ChildrenAndLaterSiblingsDrawOnTop) {
    // a: pixels 34..74 × 76..116; its child b over its middle; c over a's right edge.
    Swatch& a = Add("a", canvas, {0, 0}, {400, 400}, kRed);
    Add("b", &a.Object(), {0, 0}, {100, 100}, kGreen);
    Add("c", canvas, {200, 0}, {100, 100}, kBlue);
    Draw();
    EXPECT_EQ(At(40, 80), PackRgba(kRed));
    EXPECT_EQ(At(54, 96), PackRgba(kGreen));
    EXPECT_EQ(At(73, 96), PackRgba(kBlue));
    EXPECT_EQ(At(10, 10), PackRgba({0, 0, 0, 255})) << "cleared to black without a world";
}

TEST_F(UiPassTest, AScrollViewKeepsItsChildrenInsideItsViewport) {
    // The viewport: pixels 44..64 × 86..106; its child is three times as large.
    Swatch& view = Add("view", canvas, {0, 0}, {200, 200}, kRed);
    view.Object().AddComponent<ScrollView>();
    Add("content", &view.Object(), {0, 0}, {600, 600}, kGreen);
    Add("after", canvas, {-250, 0}, {100, 100}, kBlue);
    Draw();
    EXPECT_EQ(At(54, 96), PackRgba(kGreen));
    EXPECT_EQ(At(44, 86), PackRgba(kGreen));
    EXPECT_EQ(At(63, 105), PackRgba(kGreen));
    EXPECT_EQ(At(43, 96), PackRgba({0, 0, 0, 255})) << "left of the viewport";
    EXPECT_EQ(At(54, 106), PackRgba({0, 0, 0, 255})) << "below the viewport";
    EXPECT_EQ(At(29, 96), PackRgba(kBlue)) << "the clip ends with the scroll view";
}

} // namespace
} // namespace platform
