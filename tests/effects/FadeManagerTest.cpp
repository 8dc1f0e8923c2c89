// SPDX-License-Identifier: MIT
#include "effects/FadeManager.h"

#include "platform/scene/Engine.h"
#include "platform/ui/Image.h"

#include "support/EngineFrames.h"

#include <gtest/gtest.h>

namespace tileback {
namespace {

using platform::tween::Ease;

// Drives FadeManager against a black mask image that starts inactive, so a fade has to switch the
// mask on itself. The tests start a fade, let engine time pass with Seconds, then read the image's
// alpha and the mask's active flag. A fade-in ends with the mask hidden, a fade-out with it up and
// opaque.
struct FadeFixture : ::testing::Test {
    platform::Engine engine;
    platform::GameObject* mask = nullptr;
    platform::Image* image = nullptr;
    FadeManager* fade = nullptr;

    FadeFixture() {
        mask = &engine.scenes.CreateObject("FadeMask");
        image = mask->AddComponent<platform::Image>();
        mask->SetActive(false);
        fade = engine.scenes.CreateObject("Fade").AddComponent<FadeManager>();
        fade->fadeMask = mask;
    }
    void Seconds(double s) { platform::testing::RunSeconds(engine, s); }
};

TEST_F(FadeFixture, FadeInStartsOpaqueAndHidesTheMaskBeforeItsCompletion) {
    // Starts as the opposite of what is expected, so a callback that never ran cannot pass for a
    // hidden mask.
    bool maskActiveAtCompletion = true;
    int completions = 0;
    fade->FadeIn(0.3f, Ease::InQuart, [&] {
        maskActiveAtCompletion = mask->ActiveSelf();
        ++completions;
    });
    EXPECT_TRUE(mask->ActiveSelf());
    EXPECT_EQ(image->color, (platform::Color{0, 0, 0, 1}));
    Seconds(0.2);
    // InQuart starts slowly: two thirds of the way through, (2/3)^4 is about 0.2, so the mask is
    // still about 80 % opaque.
    EXPECT_GT(image->color.a, 0.0f);
    EXPECT_EQ(completions, 0);
    Seconds(0.15);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(maskActiveAtCompletion);
    EXPECT_EQ(image->color.a, 0.0f);
}

TEST_F(FadeFixture, FadeOutJumpsToClearAndStaysUpOpaque) {
    // A leftover alpha shows that the fade-out starts from 0 and does not carry on from where the
    // image stood.
    image->color = {0, 0, 0, 0.6f};
    bool done = false;
    fade->FadeOut(0.4f, Ease::InQuad, [&] { done = true; });
    EXPECT_EQ(image->color.a, 0.0f);
    EXPECT_TRUE(mask->ActiveSelf());
    Seconds(0.45);
    EXPECT_TRUE(done);
    EXPECT_TRUE(mask->ActiveSelf());
    EXPECT_EQ(image->color.a, 1.0f);
}

TEST_F(FadeFixture, FadesWithoutCompletionOnlyChangeTheMask) {
    fade->FadeIn(0.2f, Ease::Linear);
    Seconds(0.25);
    EXPECT_FALSE(mask->ActiveSelf());
    fade->FadeOut(0.2f, Ease::Linear);
    Seconds(0.25);
    EXPECT_EQ(image->color.a, 1.0f);
}

TEST_F(FadeFixture, AFadeOutDuringAFadeInFinishesUnseenAndStillCompletes) {
    // The return button of a scene pressed during its fade-in.
    fade->FadeIn(0.4f, Ease::InQuad);
    Seconds(0.1);
    bool loaded = false;
    fade->FadeOut(0.4f, Ease::InQuad, [&] { loaded = true; });
    EXPECT_EQ(image->color.a, 0.0f);
    // The fade-in is now 0.45 s old and past its 0.4 s, while the fade-out is at 0.35 s and still
    // running.
    Seconds(0.35);
    EXPECT_FALSE(mask->ActiveSelf()) << "the fade-in's completion hid the mask";
    // The fade-out reaches 0.45 s and completes on a hidden mask. Its tween must not depend on the
    // mask being active, or the scene change waiting on it would never come.
    Seconds(0.1);
    EXPECT_TRUE(loaded);
}

} // namespace
} // namespace tileback
