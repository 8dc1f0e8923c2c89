// SPDX-License-Identifier: MIT
#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/ComponentRegistry.h"

#include <string>

namespace tileback {

// Fills the text of its object, when the scene loads, from `format` with
// "{N}" replaced by the back number and "{L}" by the chain length of the
// game (the stored settings, or 2 and 4), and "{N paths}" by "1 path" or
// "3 paths". With `whenUnset`, a store that holds no back number yet (none
// was chosen) shows that text instead.
class GameInfoText : public platform::Component {
public:
    static void Register(platform::ComponentRegistry& registry);

    void Awake() override;

    // `format` filled in with these settings.
    std::string Fill(int backNum, int chain) const;

    std::string format = "{N}-BACK  ·  {L} TILES";
    std::string whenUnset;

private:
    // `out` with its places filled in.
    static std::string FillIn(std::string out, int backNum, int chain);
};

} // namespace tileback
