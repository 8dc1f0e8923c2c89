// SPDX-License-Identifier: MIT
#include "effects/FadeManager.h"

#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneLoader.h"
#include "platform/ui/Image.h"

namespace tileback {

// Fades a scene by tweening the alpha of the image on the mask object. Each fade first resets the
// image from the stored mask colour and activates the mask, then tweens from that alpha to 0 or 1.
// If there is no image, the alpha reads as 0 and writes are dropped, but the tween is still
// started with its completion, so callers waiting on a callback do not depend on the mask.
void FadeManager::Register(platform::ComponentRegistry& registry) {
    registry.Register<FadeManager>("FadeManager").Field("fadeMask", &FadeManager::fadeMask);
}

// Looked up on first use and then cached; a failed lookup is tried again at the next call. Once
// found, the image stays the same even if `fadeMask` is changed.
platform::Image* FadeManager::fadeMaskImage() {
    if (!fadeMaskImage_ && fadeMask) {
        fadeMaskImage_ = fadeMask->GetComponent<platform::Image>();
    }
    return fadeMaskImage_;
}

float FadeManager::MaskAlpha() {
    platform::Image* image = fadeMaskImage();
    return image ? image->color.a : 0.0f;
}

void FadeManager::SetMaskAlpha(float alpha) {
    if (platform::Image* image = fadeMaskImage()) {
        image->color.a = alpha;
    }
}

void FadeManager::FadeIn(float time, platform::tween::Ease ease, std::function<void()> onComplete) {
    if (platform::Image* image = fadeMaskImage()) {
        // Sets the tween's starting point, alpha included, since the tween reads its start through
        // MaskAlpha.
        image->color = maskColor_;
    }
    if (fadeMask) {
        fadeMask->SetActive(true);
    }
    GetEngine()
        .tweens
        .To<float>([this] { return MaskAlpha(); }, [this](float a) { SetMaskAlpha(a); }, 0.0f, time)
        .SetEase(ease)
        .SetLink(&Object())
        .OnComplete([this, onComplete = std::move(onComplete)] {
            if (fadeMask) {
                // Hidden before the callback runs: if that callback starts another fade, hiding
                // afterwards would switch off the mask it had just activated.
                fadeMask->SetActive(false);
            }
            // The default argument is an empty function, and calling one would throw.
            if (onComplete) {
                onComplete();
            }
        });
}

void FadeManager::FadeOut(float time, platform::tween::Ease ease,
                          std::function<void()> onComplete) {
    if (platform::Image* image = fadeMaskImage()) {
        // Keeps the mask's hue but starts transparent, so activating it shows nothing yet. The
        // fade ends at alpha 1 whatever alpha the stored colour has.
        image->color = {maskColor_.r, maskColor_.g, maskColor_.b, 0.0f};
    }
    if (fadeMask) {
        fadeMask->SetActive(true);
    }
    GetEngine()
        .tweens
        .To<float>([this] { return MaskAlpha(); }, [this](float a) { SetMaskAlpha(a); }, 1.0f, time)
        .SetEase(ease)
        .SetLink(&Object())
        .OnComplete([onComplete = std::move(onComplete)] {
            if (onComplete) {
                onComplete();
            }
        });
}

void FadeManager::FadeOutAndLoad(float time, platform::tween::Ease ease, std::string scene) {
    platform::Engine& engine = GetEngine();
    // The load is requested only from the completion, when the mask already covers the scene.
    FadeOut(time, ease, [&engine, scene = std::move(scene)] { engine.scenes.LoadScene(scene); });
}

void FadeManager::SetAlpha(float alpha) {
    // Stored as well as shown, so the next FadeIn starts from this alpha; SetMaskAlpha changes
    // only the image.
    maskColor_.a = alpha;
    if (platform::Image* image = fadeMaskImage()) {
        image->color = maskColor_;
    }
}

// `owner` serves only to build the message, from its object's path and its type name.
void RequireFadeManager(const FadeManager* fadeManager, const platform::Component& owner) {
    if (!fadeManager) {
        throw platform::SceneDataError(owner.Object().Path() + ": " + owner.TypeName() +
                                       " needs fadeManager set in the scene");
    }
}

} // namespace tileback
