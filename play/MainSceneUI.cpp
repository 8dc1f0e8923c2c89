// SPDX-License-Identifier: MIT
#include "play/MainSceneUI.h"

#include "platform/scene/Engine.h"
#include "effects/FadeManager.h"

namespace tileback {

void MainSceneUI::Register(platform::ComponentRegistry& registry) {
    registry.Register<MainSceneUI>("MainSceneUI")
        .Field("fadeManager", &MainSceneUI::fadeManager)
        .Method("OnClickReturnButton", &MainSceneUI::OnClickReturnButton);
}

void MainSceneUI::OnClickReturnButton() {
    fadeManager->FadeOutAndLoad(0.3f, platform::tween::Ease::InQuart, "Title");
}

void MainSceneUI::Awake() {
    RequireFadeManager(fadeManager, *this);
}

void MainSceneUI::Update() {
    // Escape (or a phone's back key) works like the return button.
    if (GetEngine().input.KeyPressed("Escape")) {
        OnClickReturnButton();
    }
}

} // namespace tileback
