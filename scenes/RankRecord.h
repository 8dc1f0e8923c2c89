// SPDX-License-Identifier: MIT
#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/ComponentRegistry.h"
#include "records/JsonModel.h"

#include <string>

namespace platform {
class Text;
}

namespace tileback {

// One row of the ranking table: the rank, the player's name, the settings
// the score was played with and the score, all shown as the server sent
// them. The rows of this device's player are yellow.
class RankRecord : public platform::Component {
public:
    static void Register(platform::ComponentRegistry& registry);

    // The colour of this player's own rows: (255, 235, 4).
    static constexpr platform::Color kSelfColor{1.0f, 0.92156863f, 0.015686275f, 1.0f};

    // Fills the row; `selfPlayerId` is this device's player id, or empty.
    void Set(int rank, const JsonModel::Record& record, const std::string& selfPlayerId);

    platform::Text* rankTextUI = nullptr;
    platform::Text* nameTextUI = nullptr;
    platform::Text* chainAndNUI = nullptr;
    platform::Text* socreTextUI = nullptr;
};

} // namespace tileback
