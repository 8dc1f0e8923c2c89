// SPDX-License-Identifier: MIT
#include "settings/SceneTexts.h"

#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Text.h"
#include "settings/Texts.h"

#include <string>
#include <vector>

namespace tileback {

// Gathers the scene's Text components first, then hands each to Follow, which translates it and
// subscribes it to language changes.
void SceneTexts::Translate(platform::Engine& engine) {
    std::vector<platform::Text*> texts;
    engine.scenes.ForEachObject([&texts](platform::GameObject& object) {
        if (auto* text = object.GetComponent<platform::Text>()) {
            texts.push_back(text);
        }
    });
    for (platform::Text* text : texts) {
        Follow(engine, *text);
    }
}

void SceneTexts::Follow(platform::Engine& engine, platform::Text& text) {
    if (!Texts::Has(text.text)) {
        return;
    }
    // Copied because text.text is overwritten next: later changes must look up the English key,
    // not the translation on show.
    const std::string english = text.text;
    // The subscription holds this raw pointer, so AddTo ties it to the text's object.
    platform::Text* target = &text;
    text.text = std::string(Texts::Translate(Settings::Of(engine).CurrentLanguage(), english));
    Settings::Of(engine)
        .LanguageChanges()
        .Subscribe([target, english](const Language& language) {
            target->text = std::string(Texts::Translate(language, english));
        })
        .AddTo(text.Object());
}

} // namespace tileback
