// SPDX-License-Identifier: MIT
#include "settings/PlayerSettings.h"

#include "platform/scene/Engine.h"

#include <utility>

namespace tileback {

// Converts language choices to their names and back, and settles the language of the texts from
// three inputs: the override, the player's choice and the locale. Each setter reads
// CurrentLanguage() before and after its change and notifies the language's followers only when
// the two differ. A change that a stronger input outranks therefore stays silent for them.
std::string_view LanguageChoiceName(LanguageChoice choice) {
    switch (choice) {
    case LanguageChoice::English:
        return "en";
    case LanguageChoice::Japanese:
        return "ja";
    case LanguageChoice::Auto:
        break;
    }
    return "auto";
}

std::optional<LanguageChoice> ParseLanguageChoice(std::string_view name) {
    // Compares against LanguageChoiceName, so both directions share one spelling. A new choice
    // must be added to this list too, or its name won't parse.
    for (LanguageChoice choice :
         {LanguageChoice::Auto, LanguageChoice::English, LanguageChoice::Japanese}) {
        if (LanguageChoiceName(choice) == name) {
            return choice;
        }
    }
    return std::nullopt;
}

std::string_view LanguageCode(Language language) {
    return language == Language::Japanese ? "ja" : "en";
}

Language LanguageOfLocale(std::string_view locale) {
    return locale.starts_with("ja") ? Language::Japanese : Language::English;
}

Settings& Settings::Of(platform::Engine& engine) {
    return engine.services.Get<Settings>();
}

void Settings::Set(const PlayerSettings& settings) {
    if (settings == current_) {
        return;
    }
    const Language before = CurrentLanguage();
    current_ = settings;
    // Sent after current_ is replaced, so followers that read Current() see the new value. Going
    // from Auto under a "ja" locale to Japanese fires this but not languageChanges_.
    changes_.OnNext(current_);
    if (const Language after = CurrentLanguage(); after != before) {
        languageChanges_.OnNext(after);
    }
}

Language Settings::CurrentLanguage() const {
    if (override_) {
        return *override_;
    }
    switch (current_.language) {
    case LanguageChoice::English:
        return Language::English;
    case LanguageChoice::Japanese:
        return Language::Japanese;
    case LanguageChoice::Auto:
        break;
    }
    // Reached for Auto. Until SetSystemLocale is called, locale_ is empty and gives English.
    return LanguageOfLocale(locale_);
}

void Settings::SetLanguageOverride(std::optional<Language> language) {
    const Language before = CurrentLanguage();
    override_ = language;
    if (const Language after = CurrentLanguage(); after != before) {
        languageChanges_.OnNext(after);
    }
}

void Settings::SetSystemLocale(std::string locale) {
    const Language before = CurrentLanguage();
    locale_ = std::move(locale);
    if (const Language after = CurrentLanguage(); after != before) {
        languageChanges_.OnNext(after);
    }
}

} // namespace tileback
