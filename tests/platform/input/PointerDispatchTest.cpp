// SPDX-License-Identifier: MIT
#include "platform/input/BoxCollider2D.h"
#include "platform/input/InputQueue.h"
#include "platform/input/PointerDispatch.h"
#include "platform/scene/Engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace platform {
namespace {

// Notes every pointer-enter its object hears.
struct EnterLog : Component {
    // Must be set before the first dispatch, since the handler uses it without a check.
    std::vector<std::string>* log = nullptr;
    void OnPointerEnter(long long id) override { log->push_back(Object().Name() + "#" + std::to_string(id)); }
};

// Three unit hit areas side by side at x = 0, 2, 4; the screen maps one
// pixel to one scene unit so positions read plainly.
struct PointerDispatchTest : ::testing::Test {
    Engine engine;
    // Built from the engine, so the engine has to be declared above it.
    PointerDispatch dispatch{engine};
    InputQueue queue;
    std::vector<std::string> log;

    PointerDispatchTest() {
        for (int i = 0; i < 3; ++i) {
            GameObject& o = engine.scenes.CreateObject("Tile " + std::to_string(i));
            o.transform.localPosition = {2.0f * static_cast<float>(i), 0.0f, 0.0f};
            o.AddComponent<BoxCollider2D>();
            o.AddComponent<EnterLog>()->log = &log;
        }
        dispatch.SetScreenToWorld([](Vec2 p) { return std::optional<Vec2>(p); });
    }
    // One frame with these events.
    void Frame(std::vector<InputEvent> events) {
        // Starts the new input frame before the events are applied; dispatch comes last because it
        // works on the state they leave.
        engine.input.BeginFrame();
        for (auto& e : events) {
            queue.Push(e);
        }
        queue.Apply(engine.input);
        dispatch.Dispatch();
    }
    static InputEvent Ev(InputEvent::Kind kind, std::int64_t id, float x, float y = 0.0f) {
        return InputEvent{kind, id, {x, y}, {}};
    }
};

using K = InputEvent::Kind;

TEST_F(PointerDispatchTest, FingerSlidingAcrossThreeAreasEntersEachOnceInOrder) {
    Frame({Ev(K::PointerDown, 0, 0.0f)});
    Frame({Ev(K::PointerMove, 0, 0.3f)});   // still over tile 0: no new enter
    Frame({Ev(K::PointerMove, 0, 2.1f)});
    Frame({Ev(K::PointerMove, 0, 3.0f)});   // the gap between tiles
    Frame({Ev(K::PointerMove, 0, 4.2f)});
    Frame({Ev(K::PointerUp, 0, 4.2f)});
    EXPECT_EQ(log, (std::vector<std::string>{"Tile 0#0", "Tile 1#0", "Tile 2#0"}));
}

TEST_F(PointerDispatchTest, ComingBackAfterLeavingEntersAgain) {
    Frame({Ev(K::PointerDown, 3, 0.0f)});
    Frame({Ev(K::PointerMove, 3, 2.0f)});
    Frame({Ev(K::PointerMove, 3, 0.0f)});
    EXPECT_EQ(log, (std::vector<std::string>{"Tile 0#3", "Tile 1#3", "Tile 0#3"}));
}

TEST_F(PointerDispatchTest, FingersAndTheMouseCountOnlyWhilePressed) {
    Frame({Ev(K::PointerDown, 0, 0.0f)});
    Frame({Ev(K::PointerUp, 0, 0.0f)});
    Frame({Ev(K::PointerDown, 0, 0.0f)});  // a new press on the same tile enters again
    Frame({Ev(K::PointerMove, Input::kMouse, 2.0f)});  // hovering: nothing
    Frame({Ev(K::PointerDown, Input::kMouse, 2.0f)});  // pressed where it hovers: enters
    Frame({Ev(K::PointerMove, Input::kMouse, 4.0f)});
    Frame({Ev(K::PointerUp, Input::kMouse, 4.0f)});
    Frame({Ev(K::PointerMove, Input::kMouse, 0.0f)});  // released: hovering again
    EXPECT_EQ(log, (std::vector<std::string>{"Tile 0#0", "Tile 0#0", "Tile 1#-1", "Tile 2#-1"}));
}

TEST_F(PointerDispatchTest, TwoFingersAreTrackedApart) {
    // Finger 0 goes from tile 0 to tile 1 while finger 1 only shifts from 4.0 to 4.1 inside tile
    // 2, so the second frame adds one entry, not two.
    Frame({Ev(K::PointerDown, 0, 0.0f), Ev(K::PointerDown, 1, 4.0f)});
    Frame({Ev(K::PointerMove, 0, 2.0f), Ev(K::PointerMove, 1, 4.1f)});
    EXPECT_EQ(log, (std::vector<std::string>{"Tile 0#0", "Tile 2#1", "Tile 1#0"}));
}

TEST_F(PointerDispatchTest, APointerTheUiHoldsHitsNothing) {
    dispatch.SetBlocked([](const Input::Pointer& p) { return p.position.x > 1.0f && p.position.x < 3.0f; });
    Frame({Ev(K::PointerDown, 0, 0.0f)});
    Frame({Ev(K::PointerMove, 0, 2.0f)});  // over the UI: tile 1 hears nothing
    Frame({Ev(K::PointerMove, 0, 4.0f)});
    EXPECT_EQ(log, (std::vector<std::string>{"Tile 0#0", "Tile 2#0"}));
}

TEST_F(PointerDispatchTest, HitAreaFollowsOffsetSizeAndScale) {
    GameObject& big = engine.scenes.CreateObject("Big");
    big.transform.localPosition = {10.0f, 0.0f, -1.0f};
    big.transform.localScale = {2.0f, 2.0f, 1.0f};
    // Scale applies to offset and size alike: the centre is 10 + 1 * 2 = 12 and the half width 1 *
    // 2 / 2 = 1. The point at 10.5 would hit if the offset were ignored.
    auto* box = big.AddComponent<BoxCollider2D>();
    box->size = {1.0f, 1.0f};
    box->offset = {1.0f, 0.0f};  // covers x 11..13 in the scene
    EXPECT_EQ(dispatch.HitObject({12.9f, 0.9f}), &big);
    EXPECT_EQ(dispatch.HitObject({10.5f, 0.0f}), nullptr);
}

// Hit areas under turned, scaled and moved parents, two boards of them side
// by side and one loose: at every point of a fine grid over them, and a
// float's step either side of their edges, the hit is the one each area's
// own test and depth give (the nearest, then the later).
TEST_F(PointerDispatchTest, AreasSharingAParentHitAsEachOnItsOwnWould) {
    std::vector<GameObject*> areas;
    for (int b = 0; b < 2; ++b) {
        GameObject& board = engine.scenes.CreateObject("Board " + std::to_string(b));
        board.transform.localPosition = {-5.0f + 3.3f * static_cast<float>(b), 7.0f, 0.5f};
        board.transform.localScale = {1.7f, b == 0 ? 0.6f : -1.1f, 1.0f};
        board.transform.localEulerAngles = {0.0f, 0.0f, b == 0 ? 33.0f : -71.0f};
        for (int i = 0; i < 6; ++i) {
            GameObject& tile = engine.scenes.CreateObject("Cell " + std::to_string(i), &board);
            tile.transform.localPosition = {0.9f * static_cast<float>(i % 3),
                                            0.8f * static_cast<float>(i / 3),
                                            -0.1f * static_cast<float>(i % 2)};
            // Half of them unturned, as the board's tiles are.
            tile.transform.localEulerAngles = {
                0.0f, 0.0f, i % 2 == 0 ? 0.0f : 12.0f * static_cast<float>(i)};
            tile.transform.localScale = {1.0f + 0.1f * static_cast<float>(i), 0.9f, 1.0f};
            auto* box = tile.AddComponent<BoxCollider2D>();
            box->size = {1.1f, 0.9f};
            box->offset = {0.3f * static_cast<float>(i % 3) - 0.3f, i < 3 ? 0.2f : 0.0f};
            areas.push_back(&tile);
        }
    }
    GameObject& loose = engine.scenes.CreateObject("Loose");
    loose.transform.localPosition = {-3.0f, 7.5f, 0.2f};
    loose.transform.localEulerAngles = {0.0f, 0.0f, 5.0f};
    loose.AddComponent<BoxCollider2D>()->size = {2.0f, 2.0f};
    areas.push_back(&loose);

    // A grid, and the points a float's step either side of each area's
    // corners and edge middles.
    std::vector<Vec2> points;
    for (float y = 4.0f; y <= 10.0f; y += 0.0625f) {
        for (float x = -8.0f; x <= 2.0f; x += 0.0625f) {
            points.push_back({x, y});
        }
    }
    for (GameObject* area : areas) {
        const auto* box = area->GetComponent<BoxCollider2D>();
        const Vec2 half = box->size * 0.5f;
        for (const Vec2 at : {Vec2{half.x, half.y}, Vec2{-half.x, half.y}, Vec2{half.x, 0.0f},
                              Vec2{0.0f, -half.y}}) {
            const Vec3 edge = area->transform.TransformPoint(
                {box->offset.x + at.x, box->offset.y + at.y, 0.0f});
            for (const float dx : {-1.0f, 0.0f, 1.0f}) {
                for (const float dy : {-1.0f, 0.0f, 1.0f}) {
                    points.push_back({std::nextafter(edge.x, edge.x + dx),
                                      std::nextafter(edge.y, edge.y + dy)});
                }
            }
        }
    }
    int hits = 0;
    for (const Vec2 p : points) {
        GameObject* expected = nullptr;
        float nearest = 0.0f;
        for (GameObject* area : areas) {
            // The point at the area's own depth, up its own chain.
            const float z = area->transform.Position().z;
            const Vec3 local = area->transform.InverseTransformPoint({p.x, p.y, z});
            const auto* box = area->GetComponent<BoxCollider2D>();
            const bool inside = std::abs(local.x - box->offset.x) <= box->size.x * 0.5f &&
                                std::abs(local.y - box->offset.y) <= box->size.y * 0.5f;
            if (inside && (!expected || z <= nearest)) {
                expected = area;
                nearest = z;
            }
        }
        hits += expected != nullptr;
        ASSERT_EQ(dispatch.HitObject(p), expected) << p.x << ", " << p.y;
    }
    EXPECT_GT(hits, 2000) << "the grid crosses the areas";
}

TEST(InputQueueTest, PressAndReleaseInOneFrameArriveInTwo) {
    Input input;
    InputQueue queue;
    // If both events landed in one frame, the press would be over before the game could see it
    // held. The queue therefore stops before the release, and the key behind it waits too, which
    // keeps the events in order.
    queue.Push({K::PointerDown, Input::kMouse, {5, 5}, {}});
    queue.Push({K::PointerUp, Input::kMouse, {5, 5}, {}});
    queue.Push({K::KeyDown, 0, {}, "Escape"});
    input.BeginFrame();
    queue.Apply(input);
    EXPECT_TRUE(input.MouseButtonDown());
    EXPECT_FALSE(input.KeyPressed("Escape"));  // waits behind the release
    input.BeginFrame();
    queue.Apply(input);
    EXPECT_FALSE(input.MouseButtonHeld());
    EXPECT_TRUE(input.KeyPressed("Escape"));
    EXPECT_TRUE(queue.Empty());
}

} // namespace
} // namespace platform
