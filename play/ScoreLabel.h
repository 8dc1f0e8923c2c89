// SPDX-License-Identifier: MIT
#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/ComponentRegistry.h"

namespace tileback {

class ScoreManager;

// Shows the running score, as a whole number, in the text of its object.
class ScoreLabel : public platform::Component {
public:
    static void Register(platform::ComponentRegistry& registry);

    void Update() override;

    ScoreManager* scoreManager = nullptr;

private:
    int shown_ = -1;
};

} // namespace tileback
