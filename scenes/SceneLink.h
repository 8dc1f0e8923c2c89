// SPDX-License-Identifier: MIT
#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/ComponentRegistry.h"

#include <string>

namespace tileback {

class FadeManager;

// A way from one scene to another: its `Follow` loads `scene`, at once in a
// scene that has no fade of its own (scene "Ranking"), else after the fade
// out of `fadeManager` (0.4 s, OutQuart, as the title's other ways out); with
// `onEscape` the back key (Escape) follows it too. It follows once.
class SceneLink : public platform::Component {
public:
    static void Register(platform::ComponentRegistry& registry);

    void Update() override;
    // Requests `scene`.
    void Follow();

    std::string scene = "Title";
    bool onEscape = false;
    FadeManager* fadeManager = nullptr;

private:
    bool followed_ = false;
};

} // namespace tileback
