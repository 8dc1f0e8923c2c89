// SPDX-License-Identifier: MIT
#include "play/GameInfoText.h"

#include "settings/Texts.h"

#include "platform/scene/Engine.h"
#include "platform/ui/Text.h"
#include "store/Storage.h"

namespace tileback {

namespace {
// The search goes on behind the inserted text, so a `to` that contains `from` is not replaced
// again. `from` must not be empty, since an empty string matches at every position and the loop
// would not end.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}
} // namespace

void GameInfoText::Register(platform::ComponentRegistry& registry) {
    registry.Register<GameInfoText>("GameInfoText")
        .Field("format", &GameInfoText::format)
        .Field("whenUnset", &GameInfoText::whenUnset);
}

std::string GameInfoText::Fill(int backNum, int chain) const {
    return FillIn(format, backNum, chain);
}

// Takes its text by value, so the stored format keeps its places. The closing brace keeps "{N}"
// from matching inside "{N paths}".
std::string GameInfoText::FillIn(std::string out, int backNum, int chain) {
    ReplaceAll(out, "{N paths}", std::to_string(backNum) + (backNum == 1 ? " path" : " paths"));
    ReplaceAll(out, "{N}", std::to_string(backNum));
    ReplaceAll(out, "{L}", std::to_string(chain));
    return out;
}

void GameInfoText::Awake() {
    platform::Engine& engine = GetEngine();
    // Asked of the store itself, because the settings read next hold usable numbers even when none
    // was chosen.
    const bool unset = !Storage::Contains(engine, GameSettings::kBackNumKey);
    const GameSettings settings = StoredSettings(engine);
    if (auto* text = Object().GetComponent<platform::Text>()) {
        // In the player's language: the format first, then its numbers.
        text->text = unset && !whenUnset.empty()
                         ? Texts::Tr(engine, whenUnset)
                         : FillIn(Texts::Tr(engine, format), settings.backNum, settings.chain);
    }
}

} // namespace tileback
