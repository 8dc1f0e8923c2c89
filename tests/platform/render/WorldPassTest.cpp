// SPDX-License-Identifier: MIT
#include "platform/render/WorldPass.h"
#include "platform/visual/Camera.h"
#include "platform/render/DrawBatch.h"
#include "platform/render/DrawList.h"
#include "platform/visual/LayerRoot.h"
#include "platform/render/Raster.h"
#include "platform/render/RenderAssets.h"
#include "platform/visual/SpriteRenderer.h"
#include "platform/visual/WorldDrawable.h"
#include "platform/visual/WorldView.h"
#include "platform/scene/Engine.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// A world drawable written outside the renderer: a square of one colour,
// one unit a side, at its object's position.
struct Marker : Component, WorldDrawable {
    Rgba8 colour;
    // Breaks ties only: it decides between drawables whose DrawDepth is equal.
    int order = 0;

    // The camera in these tests sits at z = -10 and sees objects at larger z, so a larger z is
    // farther away and is drawn earlier.
    float DrawDepth() const override { return Object().transform.Position().z; }
    int DrawOrder() const override { return order; }
    void DrawWorld(DrawBatch& batch, const WorldView& view) const override {
        const Vec3 c = Object().transform.Position();
        batch.UseSolid();
        // The corners run top left, top right, bottom right, bottom left, with y pointing up in
        // the world.
        const Vec2 p[4] = {view.ToScreen({c.x - 0.5f, c.y + 0.5f, c.z}),
                           view.ToScreen({c.x + 0.5f, c.y + 0.5f, c.z}),
                           view.ToScreen({c.x + 0.5f, c.y - 0.5f, c.z}),
                           view.ToScreen({c.x - 0.5f, c.y - 0.5f, c.z})};
        batch.Quad(p, colour);
    }
};

// A camera of 10 pixels a unit over a screen of 100 × 100 pixels.
struct WorldPassTest : ::testing::Test {
    Engine engine;
    RenderAssets assets{"."};
    DrawList list;
    Raster raster;

    WorldPassTest() {
        engine.screenSize = {100.0f, 100.0f};
        GameObject& eye = engine.scenes.CreateObject("Camera");
        eye.transform.localPosition = {0, 0, -10};
        auto* camera = eye.AddComponent<Camera>();
        // Half the visible height in units: 2 × 5 = 10 units over 100 pixels gives the 10 pixels a
        // unit.
        camera->size = 5.0f;
        camera->background = {0, 0, 0.2f, 1};
    }
    Marker& Add(Vec3 at, Rgba8 colour, int order = 0, GameObject* parent = nullptr) {
        GameObject& o = engine.scenes.CreateObject("Marker", parent);
        o.transform.localPosition = at;
        auto* m = o.AddComponent<Marker>();
        m->colour = colour;
        m->order = order;
        return *m;
    }
    // Draws a complete frame and returns the pixel at (50, 50), where the world's origin lands. A
    // marker at x = y = 0 spans about pixels 45 to 55 each way, so it covers that pixel. Tests
    // call this repeatedly: the list is reset each time and the pass is new, so a later result
    // shows the scene as it is then.
    std::uint32_t Centre() {
        list.Reset(100, 100);
        DrawBatch batch(list, assets);
        WorldPass pass;
        pass.Record(engine, batch);
        raster.Resize(100, 100);
        list.Rasterise(raster, raster.Whole());
        return raster.Pixels()[50 * 100 + 50];
    }
};

constexpr Rgba8 kRed{255, 0, 0, 255};
constexpr Rgba8 kGreen{0, 255, 0, 255};

TEST_F(WorldPassTest, ANewDrawableSortsWithTheSpritesFarToNear) {
    GameObject& far = engine.scenes.CreateObject("Far sprite");
    far.transform.localPosition = {0, 0, 5};
    far.AddComponent<SpriteRenderer>()->color = {0, 0, 1, 1};
    Add({0, 0, 1}, kRed);
    EXPECT_EQ(Centre(), PackRgba(kRed)) << "the nearer marker over the farther sprite";
    // Depths are now 5, 3 and 1, drawn in that order. Creation order alone would have put this
    // marker on top.
    Add({0, 0, 3}, kGreen);
    EXPECT_EQ(Centre(), PackRgba(kRed)) << "a marker added later but farther stays under";
}

TEST_F(WorldPassTest, EqualDepthsGoByOrderThenByHierarchy) {
    Add({0, 0, 0}, kGreen, 1);
    // Added second but with the lower order, so hierarchy order alone would give red here.
    Add({0, 0, 0}, kRed, 0);
    EXPECT_EQ(Centre(), PackRgba(kGreen)) << "the higher order on top";
    Add({0, 0, 0}, kRed, 1);
    EXPECT_EQ(Centre(), PackRgba(kRed)) << "of equal orders, the later one on top";
}

TEST_F(WorldPassTest, ALayerOfItsOwnAndInactiveObjectsAreNotWorld) {
    struct Layer : Component, LayerRoot {};
    GameObject& layer = engine.scenes.CreateObject("Layer");
    layer.AddComponent<Layer>();
    // The marker itself is active and at the centre; only its parent's LayerRoot keeps it out.
    Add({0, 0, 0}, kRed, 0, &layer);
    Add({0, 0, 0}, kGreen).Object().SetActive(false);
    EXPECT_EQ(Centre(), PackRgba(ToRgba({0, 0, 0.2f, 1}))) << "the camera's background alone";
}

TEST_F(WorldPassTest, AComponentAddedAfterAFrameIsDrawnTheNext) {
    // The pass remembers each object's drawables: a new one must count.
    GameObject& o = engine.scenes.CreateObject("Later");
    o.transform.localPosition = {0, 0, 1};
    // This frame must come before the component is added: it makes the pass see the object while
    // it has nothing to draw.
    EXPECT_EQ(Centre(), PackRgba(ToRgba({0, 0, 0.2f, 1})));
    o.AddComponent<SpriteRenderer>()->color = {0, 1, 0, 1};
    EXPECT_EQ(Centre(), PackRgba(kGreen));
}

TEST_F(WorldPassTest, AnInvisibleSpriteIsLeftOutAndShowsAgainWhenItsColourComesBack) {
    GameObject& o = engine.scenes.CreateObject("Sprite");
    auto* sprite = o.AddComponent<SpriteRenderer>();
    sprite->color = {1, 0, 0, 1};
    // The colour stays opaque; the tint's alpha alone hides the sprite: 0.001 × 255 = 0.255, which
    // rounds to 0.
    sprite->tint = {1, 1, 1, 0.001f};
    EXPECT_EQ(Centre(), PackRgba(ToRgba({0, 0, 0.2f, 1}))) << "an alpha that rounds to 0";
    sprite->tint = {1, 1, 1, 1};
    EXPECT_EQ(Centre(), PackRgba(kRed));
}

} // namespace
} // namespace platform
