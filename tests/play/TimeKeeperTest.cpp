// SPDX-License-Identifier: MIT
#include "play/TimeKeeper.h"
#include "play/SliderUIController.h"

#include "platform/scene/Engine.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"

#include "support/EngineFrames.h"

#include <gtest/gtest.h>

namespace tileback {
namespace {

// Checks that a countdown empties a slider and raises its time-up event, and that a controller
// colours a slider's fill by its value. The fixture joins a full slider to a keeper with a limit
// of 60 seconds; a test starts the countdown and then runs the engine for some seconds. The
// controller's test runs no time and reads the colour right after setting the value.
struct TimeFixture : ::testing::Test {
    platform::Engine engine;
    platform::Slider* slider = nullptr;
    TimeKeeper* keeper = nullptr;

    TimeFixture() {
        slider = engine.scenes.CreateObject("TimeBar").AddComponent<platform::Slider>();
        slider->SetValueWithoutNotify(1.0f);
        keeper = engine.scenes.CreateObject("TimeKeeper").AddComponent<TimeKeeper>();
        keeper->slider = slider;
        keeper->timeLimit = 60.0f;
    }
    void Seconds(double s) { platform::testing::RunSeconds(engine, s); }
};

TEST_F(TimeFixture, TheBarShowsTheShareOfTimeLeft) {
    keeper->StartCountdown();
    Seconds(15.0);
    // 45 of 60 seconds are left, which is 0.75. The tolerance of 0.02 is 1.2 seconds of the limit.
    EXPECT_NEAR(slider->Value(), 0.75f, 0.02f);
}

TEST_F(TimeFixture, TimeUpIsRaisedOnceAtTheLimitToTheListenersPresentAtTheStart) {
    int early = 0;
    int late = 0;
    platform::Disposable earlyListener = keeper->TimeUp.Add([&] { ++early; });
    keeper->StartCountdown();
    platform::Disposable lateListener = keeper->TimeUp.Add([&] { ++late; });
    // The two runs stand on either side of the limit, at 59.9 and 60.1 seconds; the 5 seconds
    // after them would show a second raise.
    Seconds(59.9);
    EXPECT_EQ(early, 0);
    Seconds(0.2);
    EXPECT_EQ(early, 1);
    Seconds(5.0);
    EXPECT_EQ(early, 1);
    EXPECT_EQ(late, 0);
}

TEST(SliderUIController, ValueRecoloursTheFillFromBlueToRed) {
    platform::Engine engine;
    auto& bar = engine.scenes.CreateObject("Bar");
    auto* slider = bar.AddComponent<platform::Slider>();
    auto* fill = engine.scenes.CreateObject("Fill", &bar).AddComponent<platform::Image>();
    auto* controller = bar.AddComponent<SliderUIController>();
    controller->sliderUI = slider;
    controller->fill = fill;
    struct Case {
        float value;
        platform::Color color;
    };
    // Blue is the value and red is 1 - value, so 0.25 gives red 0.75 and blue 0.25.
    for (const Case& c : {Case{0.25f, {0.75f, 0, 0.25f, 1}}, Case{1.0f, {0, 0, 1, 1}},
                          Case{0.0f, {1, 0, 0, 1}}, Case{0.5f, {0.5f, 0, 0.5f, 1}}}) {
        controller->SetValue(c.value);
        EXPECT_EQ(fill->color, c.color) << c.value;
        EXPECT_EQ(controller->Value(), c.value);
    }
}

} // namespace
} // namespace tileback
