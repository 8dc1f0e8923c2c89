// SPDX-License-Identifier: MIT
#include "effects/ScreenEffectManager.h"

#include "platform/scene/Engine.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "effects/FadeManager.h"

#include "support/EngineFrames.h"

#include <gtest/gtest.h>

namespace tileback {
namespace {

// Connects ScreenEffectManager to a band, three texts and a real FadeManager, so that the time-up
// sequence can run on until the mask covers the screen. The tests start an animation, cancel it or
// let engine time pass, and then read which objects are active and where their tweens stand.
// Cancelling hides the objects at once, but of the animations tried here it stops only the ready
// pulse.
struct EffectFixture : ::testing::Test {
    platform::Engine engine;
    platform::GameObject* band = nullptr;
    platform::GameObject* timeup = nullptr;
    platform::GameObject* ready = nullptr;
    platform::GameObject* go = nullptr;
    platform::Image* maskImage = nullptr;
    ScreenEffectManager* effects = nullptr;

    EffectFixture() {
        band = &engine.scenes.CreateObject("EffectBack");
        band->AddComponent<platform::Image>();
        band->transform.localEulerAngles = {0, 0, -12};
        timeup = &engine.scenes.CreateObject("TimeupText");
        timeup->AddComponent<platform::Text>();
        // 10 degrees short of a full turn. The time-up test expects it to go on to 360 and not
        // back through 350 degrees to 0.
        timeup->transform.localEulerAngles = {0, 0, 350};
        ready = &engine.scenes.CreateObject("ReadyText");
        ready->AddComponent<platform::Text>();
        ready->transform.localScale = {1, 0.8f, 1};
        go = &engine.scenes.CreateObject("GoText");
        go->AddComponent<platform::Text>();
        auto& mask = engine.scenes.CreateObject("FadeMask");
        maskImage = mask.AddComponent<platform::Image>();
        auto* fade = engine.scenes.CreateObject("Fade").AddComponent<FadeManager>();
        fade->fadeMask = &mask;

        auto& owner = engine.scenes.CreateObject("Effects");
        // Inactive while the references are filled in, because the manager hides its objects when
        // it wakes and needs the pointers by then. Activating the owner at the end wakes it.
        owner.SetActive(false);
        effects = owner.AddComponent<ScreenEffectManager>();
        effects->effectBackObject = band;
        effects->timeupTextObject = timeup;
        effects->readyTextObject = ready;
        effects->goTextObject = go;
        effects->fadeManager = fade;
        owner.SetActive(true);
    }
    void Seconds(double s) { platform::testing::RunSeconds(engine, s); }
    bool AnyShown() const {
        return band->ActiveSelf() || timeup->ActiveSelf() || ready->ActiveSelf() ||
               go->ActiveSelf();
    }
};

TEST_F(EffectFixture, TheSceneStartsWithNothingShown) {
    // The band and the texts were created active, so this holds only because the manager hid them
    // on waking.
    EXPECT_FALSE(AnyShown());
}

TEST_F(EffectFixture, TheReadyPulseRepeatsUntilCancelledWhereItStands) {
    effects->EmitReadyAnimation();
    EXPECT_TRUE(ready->ActiveSelf());
    Seconds(0.65);
    EXPECT_NEAR(ready->transform.localScale.x, 1.3f, 1e-3f);
    // 1.6 s in all, well past the first peak at 0.65 s. A scale above 1 this late shows that the
    // pulse started over.
    Seconds(0.65 + 0.3);
    const float mid = ready->transform.localScale.x;
    EXPECT_GT(mid, 1.0f) << "a second pulse is under way";
    effects->CancelAllAnimate();
    EXPECT_FALSE(AnyShown());
    Seconds(2.0);
    // Cancelling freezes the scale and does not reset it, hence the exact comparison.
    EXPECT_EQ(ready->transform.localScale.x, mid);
}

TEST_F(EffectFixture, OneCancelStopsTwoPulseChains) {
    effects->EmitReadyAnimation();
    // A second call starts another repeating chain beside the first. The manager must be able to
    // stop both, or the one it lost would go on for good.
    effects->EmitReadyAnimation();
    Seconds(0.3);
    effects->CancelAllAnimate();
    // Counts the tweens of the whole engine, so a chain that escaped the cancel would show up
    // here.
    EXPECT_EQ(engine.tweens.ActiveCount(), 0u);
}

TEST_F(EffectFixture, CancelLeavesTheGoTweensRunningAndGoHidesItselfAfterItsFade) {
    effects->EmitGoAnimation();
    effects->CancelAllAnimate();
    // The cancel hid the text, so it is emitted again to be shown. The first call's tweens are
    // still running alongside the new ones.
    effects->EmitGoAnimation();
    EXPECT_TRUE(go->ActiveSelf());
    Seconds(0.75);
    EXPECT_FALSE(go->ActiveSelf());
    EXPECT_EQ(go->GetComponent<platform::Text>()->color.a, 0.0f);
}

TEST_F(EffectFixture, TimeUpCompletesOnceAfterTheTextHasFadedWithTheScreenCovered) {
    int completions = 0;
    // -1 is no valid alpha, so a value the callback never wrote cannot pass the checks below.
    float alphaAtCompletion = -1;
    float maskAtCompletion = -1;
    effects->EmitTimeupAnimation([&] {
        ++completions;
        alphaAtCompletion = timeup->GetComponent<platform::Text>()->color.a;
        maskAtCompletion = maskImage->color.a;
    });
    EXPECT_TRUE(band->ActiveSelf());
    EXPECT_TRUE(timeup->ActiveSelf());
    // Hides the band and the text but must leave the sequence running, since its completion is
    // still awaited. The next two lines show both objects again.
    effects->CancelAllAnimate();
    timeup->SetActive(true);
    band->SetActive(true);
    // Together with the 0.15 s below, this places the completion between 1.85 s and 2.0 s.
    Seconds(1.85);
    EXPECT_EQ(completions, 0);
    Seconds(0.15);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(alphaAtCompletion, 0.0f);
    EXPECT_EQ(maskAtCompletion, 1.0f);
    EXPECT_NEAR(timeup->transform.localEulerAngles.z, 360.0f, 1e-3f) << "turned the short way";
    // Time enough for another whole run, to show that time-up does not repeat as the ready pulse
    // does.
    Seconds(3.0);
    EXPECT_EQ(completions, 1);
}

} // namespace
} // namespace tileback
