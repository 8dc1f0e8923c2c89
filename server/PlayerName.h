#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tileback::server {

// The rules of a player's display name, as the ranking keeps it: valid UTF-8,
// no control characters, 1 to 8 UTF-16 code units (the length the game's
// ranking panel counts, so a character outside the basic multilingual plane
// counts two).
struct PlayerName {
    static constexpr std::size_t kMaxLength = 8;
    // The name a new player gets: "nameless", three code units.
    static constexpr std::string_view kDefault = "名無し";

    // Empty when `name` may be kept, else what is wrong with it, such as
    // "name: longer than 8 UTF-16 code units".
    static std::string Problem(std::string_view name);
    // The length of `utf8` in UTF-16 code units; nothing when it is not
    // well-formed UTF-8 (overlong forms, surrogates and values above U+10FFFF
    // are not).
    static std::optional<std::size_t> Utf16Length(std::string_view utf8);
};

} // namespace tileback::server
