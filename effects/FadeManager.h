// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/tween/Ease.h"

#include <functional>
#include <string>

namespace platform {
class GameObject;
class Image;
} // namespace platform

namespace tileback {

// Owns a scene's full-screen mask: a scene fades in from the mask colour when
// it loads and fades out to it before the next scene is loaded. Fades never
// stop one another; each runs to its end and runs its own completion.
class FadeManager : public platform::Component {
public:
    static void Register(platform::ComponentRegistry& registry);

    // Uncovers the scene over `time` seconds; the mask is hidden, then
    // `onComplete` (if any) runs.
    void FadeIn(float time, platform::tween::Ease ease, std::function<void()> onComplete = {});
    // Covers the scene with the mask colour over `time` seconds; the mask stays
    // up, then `onComplete` (if any) runs.
    void FadeOut(float time, platform::tween::Ease ease, std::function<void()> onComplete = {});
    // The one way to leave a scene: covers it as FadeOut does, then requests
    // scene `scene` when the mask is up.
    void FadeOutAndLoad(float time, platform::tween::Ease ease, std::string scene);
    // Replaces the mask colour; the image changes at the next fade or SetAlpha.
    void SetMaskColor(platform::Color color) { maskColor_ = color; }

    platform::GameObject* fadeMask = nullptr;

private:
    void SetAlpha(float alpha);
    platform::Image* fadeMaskImage();
    float MaskAlpha();
    void SetMaskAlpha(float alpha);

    platform::Color maskColor_{0, 0, 0, 1};
    platform::Image* fadeMaskImage_ = nullptr;
};

// A scene's components that fade need its FadeManager: throws SceneDataError
// naming `owner` when the scene gave none.
void RequireFadeManager(const FadeManager* fadeManager, const platform::Component& owner);

} // namespace tileback
