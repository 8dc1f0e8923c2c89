#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/ComponentRegistry.h"

namespace platform {
class Text;
}

namespace tileback {

class FadeManager;

// The result screen, in its first form: shows the stored score of the game
// just played and its settings, and leads back to the title. Keeping the best
// score and sending it to the ranking come later.
class ResultSceneUI : public platform::Component {
public:
    static void Register(platform::ComponentRegistry& registry);

    void Awake() override;
    void Update() override;

    void OnClickReturnButton();

    FadeManager* fadeManager = nullptr;
    platform::Text* scoreText = nullptr;
    platform::Text* bestText = nullptr;
};

} // namespace tileback
