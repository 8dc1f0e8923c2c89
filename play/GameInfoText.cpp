// SPDX-License-Identifier: MIT
#include "play/GameInfoText.h"

#include "platform/scene/Engine.h"
#include "platform/ui/Text.h"
#include "store/Storage.h"

namespace tileback {

namespace {
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}
} // namespace

void GameInfoText::Register(platform::ComponentRegistry& registry) {
    registry.Register<GameInfoText>("GameInfoText").Field("format", &GameInfoText::format);
}

void GameInfoText::Awake() {
    const GameSettings settings = StoredSettings(GetEngine());
    std::string out = format;
    ReplaceAll(out, "{N}", std::to_string(settings.backNum));
    ReplaceAll(out, "{L}", std::to_string(settings.chain));
    if (auto* text = Object().GetComponent<platform::Text>()) {
        text->text = out;
    }
}

} // namespace tileback
