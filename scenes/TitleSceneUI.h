#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/ComponentRegistry.h"

#include <string>
#include <vector>

namespace platform {
class GameObject;
}

namespace tileback {

class FadeManager;

// The title menu, in its first, single-screen form: the chain-length buttons
// ("Chain4" to "Chain6") store "Chain" and mark the choice; a back-number
// button ("BackNum2" to "BackNum4") stores "BackNum" and starts the game
// behind a fade-out. The sliding screens and the ranking come later.
class TitleSceneUI : public platform::Component {
public:
    static void Register(platform::ComponentRegistry& registry);

    void Awake() override;

    void OnClickChainButton(const std::string& chain);
    void OnClickNumButton(const std::string& n);

    FadeManager* fadeManager = nullptr;

private:
    void MarkChoices();

    bool leaving_ = false;
};

} // namespace tileback
