// SPDX-License-Identifier: MIT
#include "effects/TouchEffect.h"

#include "TouchScene.h"
#include "platform/scene/SceneLoader.h"
#include "platform/ui/Image.h"

#include <gtest/gtest.h>

#include <map>

namespace tileback {
namespace {

using platform::Input;
using platform::Vec3;
using testing::EffectTemplate;
using testing::ImageElement;
using testing::TouchScene;

constexpr platform::Vec2 kTouch{200, 300};

// Three elements, the last one two levels down, each placed off the centre
// and tinted, at scale 1, so a release visibly moves, shrinks and recolours it.
nlohmann::json ThreeElements() {
    nlohmann::json inner = ImageElement("C", 30, {5, 5});
    nlohmann::json group = {
        {"name", "Group"},
        {"components",
         {{{"type", "RectTransform"}, {"sizeDelta", {100, 100}}, {"anchoredPosition", {-50, 10}}}}},
        {"children", {inner}}};
    nlohmann::json effect =
        EffectTemplate({"./A", "./B", "./Group/C"},
                       {ImageElement("A", 40, {30, 20}), ImageElement("B", 80), group});
    for (auto& child : effect["children"]) {
        if (child["name"] != "Group") {
            child["components"][1]["color"] = {0.2, 0.4, 0.6, 0.8};
        }
    }
    return effect;
}

void ExpectNear(Vec3 actual, Vec3 expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// With three elements and animTime 0.4: the first is released one frame
// after the burst starts and the others 0.1 and 0.2 s after it; each is
// centred on the touch and reaches twice its size and full transparency
// 0.4 s after its own release; the object goes 0.7 s after the first release.
TEST(TouchEffect, ReleasesEachElementInTurnAndGoesAnAnimTimeAfterTheLast) {
    TouchScene scene(ThreeElements());
    scene.Activate();
    const long burst = scene.Frame([](Input& input) { input.FingerDown(1, kTouch); });
    platform::GameObject* effect = scene.Effects().at(0);
    const TouchEffect* touchEffect = effect->GetComponent<TouchEffect>();
    EXPECT_FLOAT_EQ(touchEffect->animTime, 0.4f) << "the default";
    std::vector<platform::GameObject*> elements = touchEffect->elements;
    ASSERT_EQ(elements.size(), 3u);
    for (platform::GameObject* element : elements) {
        EXPECT_EQ(element->transform.localScale, (Vec3{1, 1, 1}))
            << "nothing is released in the burst's own frame";
    }

    // Frame numbers, after the burst, of each element's release and of the
    // first frame it stands at scale 2 and alpha 0.
    std::map<std::size_t, long> released;
    std::map<std::size_t, long> finished;
    long frame = burst;
    while (scene.Effects().size() == 1 && frame < burst + 120) {
        frame = scene.Frame();
        if (scene.Effects().empty()) {
            break; // gone, with its elements
        }
        for (std::size_t i = 0; i < elements.size(); ++i) {
            platform::GameObject* element = elements[i];
            // Released: at scale 0 when its tweens start, a little larger one step on.
            if (!released.contains(i) && element->transform.localScale.x < 1.0f) {
                released[i] = frame - burst;
                EXPECT_EQ(element->Parent(), effect);
                ExpectNear(element->transform.Position(), {kTouch.x, kTouch.y, 0});
                EXPECT_LT(element->transform.localScale.x, 0.3f) << "grows from nothing";
                EXPECT_GT(element->GetComponent<platform::Image>()->color.a, 0.9f);
            }
            const platform::Color c = element->GetComponent<platform::Image>()->color;
            if (!finished.contains(i) && element->transform.localScale == Vec3{2, 2, 2} &&
                c == platform::Color{1, 1, 1, 0}) {
                finished[i] = frame - burst;
            }
            if (released.contains(i) && !finished.contains(i)) {
                // Centred on the touch through every frame's layout.
                ExpectNear(element->transform.Position(), {kTouch.x, kTouch.y, 0});
                EXPECT_EQ(c.r, 1.0f) << "fading white, whatever its tint in the template";
            }
        }
    }
    EXPECT_EQ(released, (std::map<std::size_t, long>{{0, 1}, {1, 7}, {2, 13}}));
    // A tween started by a timer takes its first step in that same frame, so
    // its 24th step of 1/60 s, 0.4 s of tween time, comes 23 frames later.
    EXPECT_EQ(finished, (std::map<std::size_t, long>{{0, 24}, {1, 30}, {2, 36}}));
    EXPECT_EQ(frame - burst, 43) << "gone 0.7 s after the first release";
    EXPECT_TRUE(scene.Effects().empty());
    EXPECT_EQ(scene.engine.scheduler.ActiveCount(), 0u);
    EXPECT_EQ(scene.engine.tweens.ActiveCount(), 0u);
}

TEST(TouchEffect, ADeepElementEndsUpADirectChildOfTheEffect) {
    TouchScene scene(ThreeElements());
    scene.Activate();
    scene.Frame([](Input& input) { input.FingerDown(1, kTouch); });
    platform::GameObject* effect = scene.Effects().at(0);
    platform::GameObject* deep = effect->GetComponent<TouchEffect>()->elements[2];
    ASSERT_EQ(deep->Parent()->Name(), "Group");
    scene.Frames(13);
    EXPECT_EQ(deep->Parent(), effect);
    EXPECT_EQ(effect->Child("C"), deep);
    EXPECT_TRUE(effect->Child("Group")->Children().empty());
    ExpectNear(deep->transform.Position(), {kTouch.x, kTouch.y, 0});
}

TEST(TouchEffect, AnEffectWithoutElementsGoesOneFramePlusAnimTimeAfterItsBurst) {
    struct Case {
        std::optional<float> animTime;
        long frames;
    };
    for (const Case& c : {Case{std::nullopt, 1 + 24}, Case{0.25f, 1 + 15}, Case{0.0f, 2}}) {
        nlohmann::json effect = EffectTemplate({});
        if (c.animTime) {
            effect["components"][1]["animTime"] = *c.animTime;
        }
        TouchScene scene(effect);
        scene.Activate();
        const long burst = scene.Frame([](Input& input) { input.MouseDown({1, 2}); });
        long frame = burst;
        while (!scene.Effects().empty() && frame < burst + 60) {
            frame = scene.Frame();
        }
        EXPECT_EQ(frame - burst, c.frames) << "animTime " << c.animTime.value_or(0.4f);
    }
}

TEST(TouchEffect, LeavingTheSceneMidBurstEndsItsTicksAndTweens) {
    TouchScene scene(ThreeElements());
    scene.Activate();
    scene.Frame([](Input& input) {
        input.FingerDown(1, kTouch);
        input.FingerDown(2, {10, 10});
    });
    scene.Frames(8);
    ASSERT_GT(scene.engine.tweens.ActiveCount(), 0u);
    scene.engine.scenes.Destroy(*scene.spawnerObject);
    scene.Frame();
    EXPECT_EQ(scene.engine.scheduler.ActiveCount(), 0u);
    EXPECT_EQ(scene.engine.tweens.ActiveCount(), 0u);
    scene.Frames(60);
}

// The game's own burst: a few images, out of sight until each is released,
// and never catching a pointer meant for the buttons under them.
TEST(TouchEffect, TheGamesBurstShowsNothingBeforeItsReleasesAndLetsPointersThrough) {
    TouchScene scene(platform::ReadJsonFile(std::string(TILEBACK_SOURCE_DIR) +
                                            "/scenes-data/templates/TouchEffect.json"));
    scene.Activate();
    scene.Frame([](Input& input) { input.FingerDown(1, kTouch); });
    platform::GameObject* effect = scene.Effects().at(0);
    const TouchEffect* touchEffect = effect->GetComponent<TouchEffect>();
    ASSERT_GE(touchEffect->elements.size(), 3u);
    ASSERT_LE(touchEffect->elements.size(), 5u);
    for (platform::GameObject* element : touchEffect->elements) {
        EXPECT_EQ(element->transform.localScale, (Vec3{0, 0, 0})) << element->Name();
        EXPECT_FALSE(element->GetComponent<platform::Image>()->raycastTarget) << element->Name();
    }
    const std::size_t count = touchEffect->elements.size();
    scene.Frames(static_cast<int>(1 + 6 * count + 24));
    EXPECT_TRUE(scene.Effects().empty());
}

} // namespace
} // namespace tileback
