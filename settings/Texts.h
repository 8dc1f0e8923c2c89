// SPDX-License-Identifier: MIT
#pragma once

#include "settings/PlayerSettings.h"

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Engine;
}

namespace tileback {

// The game's texts in its two languages: a catalogue of our own, compiled in,
// in which every entry is one English text and its Japanese, so that no text
// can lack a language. Each text is looked up by its English, which is what
// the scene files and the code spell; places to fill with numbers are
// written {0}, {1}, so that each language puts them where its grammar wants
// (Format). A text the catalogue lacks is shown as it is written, in both
// languages, as are names, numbers and the few texts both languages share.
class Texts {
public:
    Texts() = delete;

    // One entry: the English text and the Japanese.
    struct Entry {
        std::string_view english;
        std::string_view japanese;
    };

    // `english` in `language`; `english` itself when the catalogue lacks it.
    static std::string_view Translate(Language language, std::string_view english);
    // `english` in the engine's current language (Settings::CurrentLanguage).
    static std::string Tr(platform::Engine& engine, std::string_view english);
    // Whether the catalogue has `english`.
    static bool Has(std::string_view english);
    // `pattern` with each {i} replaced by args[i]; a place without its
    // argument stays as written.
    static std::string Format(std::string_view pattern,
                              std::initializer_list<std::string_view> args);
    static std::string Format(std::string_view pattern, const std::vector<std::string>& args);
    // Translates `pattern` into the engine's language, then fills it.
    static std::string TrFormat(platform::Engine& engine, std::string_view pattern,
                                std::initializer_list<std::string_view> args);
    // Every entry, for the font's characters and for the tests.
    static const Entry* Entries(std::size_t& count);
};

} // namespace tileback
