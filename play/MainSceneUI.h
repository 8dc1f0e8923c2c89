// SPDX-License-Identifier: MIT
#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/ComponentRegistry.h"

namespace tileback {

class FadeManager;

// The return button of the game scene: leaves the game for the title scene
// behind a fade-out. The abandoned game's score is not kept.
class MainSceneUI : public platform::Component {
public:
    static void Register(platform::ComponentRegistry& registry);

    void OnClickReturnButton();
    void Awake() override;
    void Update() override;

    FadeManager* fadeManager = nullptr;
};

} // namespace tileback
