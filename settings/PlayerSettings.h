// SPDX-License-Identifier: MIT
#pragma once

#include "platform/rx/Observable.h"
#include "platform/rx/Subject.h"

#include <optional>
#include <string>
#include <string_view>

namespace platform {
class Engine;
}

namespace tileback {

// A language the game's texts are shown in.
enum class Language { English, Japanese };

// What the player chose: a language, or the system's (Auto).
enum class LanguageChoice { Auto, English, Japanese };

// The player's own settings, kept between runs in a file of their own
// (SettingsFile): how loud the sounds are, the language, whether motion is
// reduced and whether tiles carry shapes for colour-blind players, and the
// chain length and back number of the last round begun, which the title
// offers as a one-tap start.
struct PlayerSettings {
    static constexpr int kMinVolume = 0;
    static constexpr int kMaxVolume = 100;
    static constexpr int kDefaultVolume = 80;

    // 0 (silent) to 100 (full).
    int volume = kDefaultVolume;
    bool mute = false;
    LanguageChoice language = LanguageChoice::Auto;
    // Shakes off, floaters and rings held still: for players whom motion troubles.
    bool reducedMotion = false;
    // A shape on each lit tile besides its colour.
    bool colourCues = false;
    // The settings of the last round begun from a choice, when there was one.
    std::optional<int> lastChain;
    std::optional<int> lastBackNum;

    friend bool operator==(const PlayerSettings&, const PlayerSettings&) = default;
};

// The spelling of a choice in the settings file and on the command line:
// "auto", "en", "ja".
std::string_view LanguageChoiceName(LanguageChoice choice);
std::optional<LanguageChoice> ParseLanguageChoice(std::string_view name);
// "en" or "ja".
std::string_view LanguageCode(Language language);
// The language a POSIX locale name speaks: Japanese for "ja" and "ja_JP.UTF-8"
// (any name that begins with "ja"), English for every other, empty included.
Language LanguageOfLocale(std::string_view locale);

// The engine's player settings, as a service (engine.services): the game
// reads them where it needs them (the board's cues, the feedback's motion,
// the texts' language, the sound's volume) and follows their changes
// through Changes(). The value starts as the defaults; SettingsFile fills it
// from the file at start-up and keeps the file in step with every change.
// Main thread only.
class Settings {
public:
    // The engine's settings, made with the defaults at first use.
    static Settings& Of(platform::Engine& engine);

    const PlayerSettings& Current() const { return current_; }
    // Replaces the settings; when they differ from the current ones, every
    // follower of Changes() hears the new ones.
    void Set(const PlayerSettings& settings);
    // The settings whenever they change, from the next change on.
    platform::rx::Observable<PlayerSettings> Changes() const { return changes_.AsObservable(); }

    // The language the texts are shown in: the command line's when one was
    // given, else the player's choice, else the system locale's.
    Language CurrentLanguage() const;
    // The language the command line chose (--lang), for this run only; it
    // outranks the player's choice and is never stored.
    void SetLanguageOverride(std::optional<Language> language);
    // The system's locale name (LC_ALL, LC_MESSAGES or LANG), read once at start-up.
    void SetSystemLocale(std::string locale);
    // The language changes, whatever changed it: the player, or nothing else
    // (the override and the locale are set before the first scene).
    platform::rx::Observable<Language> LanguageChanges() const {
        return languageChanges_.AsObservable();
    }

private:
    PlayerSettings current_;
    std::optional<Language> override_;
    std::string locale_;
    platform::rx::Subject<PlayerSettings> changes_;
    platform::rx::Subject<Language> languageChanges_;
};

} // namespace tileback
