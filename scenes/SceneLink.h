// SPDX-License-Identifier: MIT
#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/ComponentRegistry.h"

#include <string>

namespace tileback {

// A way out of a scene that has no fade of its own (scene "Ranking"): its
// `Follow` loads `scene` at once; with `onEscape` the back key (Escape)
// follows it too.
class SceneLink : public platform::Component {
public:
    static void Register(platform::ComponentRegistry& registry);

    void Update() override;
    // Requests `scene`.
    void Follow();

    std::string scene = "Title";
    bool onEscape = false;
};

} // namespace tileback
