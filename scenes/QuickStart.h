// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/ComponentRegistry.h"

namespace platform {
class RectTransform;
class Text;
} // namespace platform

namespace tileback {

class FadeManager;

// The title's one-tap start: a button beside "Start" that plays the chain
// length and back number of the last round begun from a choice ("Play 5 · 3"),
// as the player's settings remember them. It shows only when there is such a
// round of the menu's choices; beside it "Start" takes `startBesidePosition`
// and `startBesideSize`, and its label `startLabelBesideSize` (so that the
// longer words of another language still fit the narrower button). A tap writes both settings into
// the scene-shared store, as the menu's buttons do, and fades out to "Main" as a back number does;
// the store itself starts empty in every run.
class QuickStart : public platform::Component {
public:
    static void Register(platform::ComponentRegistry& registry);

    void Awake() override;
    // Stores the remembered settings and fades out to "Main"; once.
    void OnClickQuickStart();

    FadeManager* fadeManager = nullptr;
    platform::Text* label = nullptr;
    platform::RectTransform* startButton = nullptr;
    platform::Vec2 startBesidePosition{-165.0f, 110.0f};
    platform::Vec2 startBesideSize{300.0f, 180.0f};
    platform::Text* startLabel = nullptr;
    float startLabelBesideSize = 58.0f;

private:
    bool started_ = false;
};

} // namespace tileback
