// SPDX-License-Identifier: MIT
#include "effects/EmitEffectInTouch.h"

#include "TouchScene.h"
#include "platform/scene/SceneLoader.h"

#include <gtest/gtest.h>

namespace tileback {
namespace {

using platform::Input;
using platform::Vec2;
using testing::EffectTemplate;
using testing::ImageElement;
using testing::TouchScene;

// An effect with a single image. The first list refers to the elements the effect plays and the
// second supplies the child objects. The refusal test below passes lists that do not fit together.
const nlohmann::json kOneRing = EffectTemplate({"./Ring"}, {ImageElement("Ring", 80)});

// Compares the effect's position directly with screen pixels, which relies on the test scene's
// canvas mapping one to one to the screen. Depth is not checked.
void ExpectAtPixel(const platform::GameObject* effect, Vec2 pixel) {
    const platform::Vec3 p = effect->transform.Position();
    EXPECT_NEAR(p.x, pixel.x, 1e-3f);
    EXPECT_NEAR(p.y, pixel.y, 1e-3f);
}

TEST(EmitEffectInTouch, TwoFingersDownInOneFrameGiveTwoEffectsInTouchOrder) {
    // The second argument is the child index for new effects. 99 lies beyond the children there
    // are, so each effect is appended.
    TouchScene scene(kOneRing, 99);
    scene.Activate();
    scene.Frame([](Input& input) {
        // Finger 7 lands before finger 3, so sorting by finger id would give the wrong order.
        input.FingerDown(7, {100, 200});
        input.FingerDown(3, {400, 800});
    });
    auto effects = scene.Effects();
    ASSERT_EQ(effects.size(), 2u);
    // Each new effect went to the last place, so child order is spawn order.
    ExpectAtPixel(effects[0], {100, 200});
    ExpectAtPixel(effects[1], {400, 800});
    EXPECT_EQ(scene.Bursts(), (std::vector<Vec2>{{100, 200}, {400, 800}}));

    // Moving, resting and lifting make nothing.
    scene.Frame([](Input& input) { input.FingerMove(7, {120, 220}); });
    scene.Frame();
    scene.Frame([](Input& input) {
        input.FingerUp(7, {120, 220});
        input.FingerUp(3, {400, 800});
    });
    // Only a few frames have passed, so both effects are still playing and a third could not hide
    // behind one that had ended.
    EXPECT_EQ(scene.Effects().size(), 2u);
    // Laid out again every frame, the effects stay where they were made.
    ExpectAtPixel(scene.Effects()[0], {100, 200});
    EXPECT_EQ(scene.Bursts().size(), 2u);
}

TEST(EmitEffectInTouch, APointerHeldDownGivesOneEffectHoweverLongItStays) {
    // One script for both kinds of pointer. Each function supplies the input of a single frame,
    // and `name` tells the cases apart in failure messages.
    struct Case {
        const char* name;
        std::function<void(Input&)> press;
        std::function<void(Input&)> hold;
        std::function<void(Input&)> lift;
    };
    const Case cases[] = {
        {"finger",
         [](Input& i) {
             i.FingerDown(1, {50, 60});
         },
         [](Input& i) {
             i.FingerMove(1, {55, 65});
         },
         [](Input& i) {
             i.FingerUp(1, {55, 65});
         }},
        {"mouse",
         [](Input& i) {
             i.MouseDown({50, 60});
         },
         [](Input& i) {
             i.MouseMove({55, 65});
         },
         [](Input& i) {
             i.MouseUp({55, 65});
         }},
    };
    for (const Case& c : cases) {
        // A new scene for each case, so the finger's bursts are not counted for the mouse.
        TouchScene scene(kOneRing);
        scene.Activate();
        scene.Frame(c.press);
        EXPECT_EQ(scene.Effects().size(), 1u) << c.name;
        for (int i = 0; i < 90; ++i) {
            // Frames with movement alternate with frames without input, as an empty function adds
            // none. A held pointer must count as old in both. At 60 frames a second, 90 frames
            // make the 1.5 s.
            scene.Frame(i % 2 == 0 ? c.hold : std::function<void(Input&)>{});
        }
        // Bursts keeps counting effects that have ended, while Effects lists those still in the
        // scene. Together they tell one effect that ran out from a row of new ones.
        EXPECT_EQ(scene.Bursts().size(), 1u) << c.name << ": held for 1.5 s";
        EXPECT_TRUE(scene.Effects().empty()) << c.name << ": the one effect has ended";
        // The lift gets a frame of its own, so that the following press begins a new touch.
        scene.Frame(c.lift);
        scene.Frame(c.press);
        EXPECT_EQ(scene.Bursts().size(), 2u) << c.name << ": a new press, a new effect";
    }
}

TEST(EmitEffectInTouch, AMouseHoverMakesNothingAndAPressInTheSameFrameAsAFingerComesSecond) {
    TouchScene scene(kOneRing, 99);
    scene.Activate();
    scene.Frame([](Input& input) { input.MouseMove({10, 10}); });
    EXPECT_TRUE(scene.Effects().empty());
    scene.Frame([](Input& input) {
        // The mouse is pressed first here but expected second: within a frame, fingers are handled
        // before the mouse, whatever order the input came in.
        input.MouseDown({300, 300});
        input.FingerDown(1, {20, 30});
    });
    auto effects = scene.Effects();
    ASSERT_EQ(effects.size(), 2u);
    ExpectAtPixel(effects[0], {20, 30});
    ExpectAtPixel(effects[1], {300, 300});
}

TEST(EmitEffectInTouch, ANewEffectTakesTheChildIndexItIsGiven) {
    // Child index 1 among three existing children.
    TouchScene scene(kOneRing, 1, 3);
    scene.Activate();
    // Reads the children afresh on each call, in sibling order.
    auto names = [&] {
        std::vector<std::string> out;
        for (const auto& child : scene.spawnerObject->Children()) {
            out.push_back(child->Name());
        }
        return out;
    };
    scene.Frame([](Input& input) { input.FingerDown(1, {10, 10}); });
    EXPECT_EQ(names(),
              (std::vector<std::string>{"Existing 0", "Burst", "Existing 1", "Existing 2"}));
    platform::GameObject* first = scene.Effects()[0];
    scene.Frame([](Input& input) { input.FingerDown(2, {20, 20}); });
    // Three existing children and two effects. The assertion stops the test before the indexing
    // below could run past the end.
    ASSERT_EQ(scene.spawnerObject->Children().size(), 5u);
    // The second effect also goes to index 1 and pushes the first from 1 to 2, so with a fixed
    // index the newest effect comes before the older ones.
    EXPECT_NE(scene.spawnerObject->Children()[1].get(), first);
    EXPECT_EQ(scene.spawnerObject->Children()[2].get(), first);
}

TEST(EmitEffectInTouch, RefusesAnEffectItCouldNotPlayWhenItWakes) {
    struct Case {
        const char* name;
        nlohmann::json effect;
        // A fragment the error message must contain, so each case is refused for its own reason
        // and not for some other fault in the data.
        const char* complaint;
    };
    const Case cases[] = {
        {"no TouchEffect",
         {{"name", "Burst"}, {"components", {{{"type", "RectTransform"}}}}},
         "has no TouchEffect"},
        {"element without an image",
         EffectTemplate({"./Ring"},
                        {{{"name", "Ring"}, {"components", {{{"type", "RectTransform"}}}}}}),
         "has no Image"},
        {"element outside the effect", EffectTemplate({"@Canvas"}), "not inside the effect"},
        {"unknown element", EffectTemplate({"./Nothing"}), "Nothing"},
    };
    for (const Case& c : cases) {
        TouchScene scene(c.effect);
        // Caught by hand because the message is examined as well as the type.
        try {
            // No touch is needed: the effect is checked on activation, so bad scene data shows up
            // at load and not at the first press.
            scene.Activate();
            // Reached only when nothing was thrown. It records a failure without leaving the loop,
            // so the remaining cases still run.
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const platform::SceneDataError& e) {
            const std::string message = e.what();
            // The message has to name the object's path and the component, so that the faulty
            // entry can be found in the scene data.
            EXPECT_NE(message.find("Canvas/Touches: EmitEffectInTouch"), std::string::npos)
                << message;
            EXPECT_NE(message.find(c.complaint), std::string::npos) << c.name << ": " << message;
        }
    }
}

} // namespace
} // namespace tileback

namespace tileback {
namespace {

// Where nobody sees the engine (a round replayed for its score), touches
// leave no burst: a burst is only ever seen.
TEST(EmitEffectInTouch, AnUnseenEngineGetsNoBurst) {
    TouchScene scene(kOneRing, 99);
    // Set before activation, so the spawner never runs a frame as seen.
    scene.engine.unseen = true;
    scene.Activate();
    scene.Frame([](Input& input) {
        input.FingerDown(1, {100, 200});
        input.MouseDown({300, 300});
    });
    EXPECT_TRUE(scene.Effects().empty());
    // Also rules out a burst that was made and removed again within the frame.
    EXPECT_TRUE(scene.Bursts().empty());
}

} // namespace
} // namespace tileback
