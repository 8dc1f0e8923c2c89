// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tileback::protocol {

// The rules of a player's display name, as the ranking keeps it and the
// game's ranking panel checks it before sending: valid UTF-8, 1 to 8 UTF-16
// code units (so a character outside the basic multilingual plane counts
// two), something to read once the spaces round it are trimmed, and nothing
// that can hide or disguise what is shown: no control characters,
// bidirectional overrides, embeddings or isolates, zero-width characters,
// byte-order marks, line or paragraph separators, or noncharacters.
struct PlayerName {
    static constexpr std::size_t kMaxLength = 8;
    // The name a new player gets: "nameless", three code units.
    static constexpr std::string_view kDefault = "名無し";

    // Empty when `name` may be kept, else what is wrong with it, such as
    // "name: longer than 8 UTF-16 code units".
    static std::string Problem(std::string_view name);
    // What of the rules above has nothing to do with length: empty when
    // `name` is readable text, else what is wrong with it.
    static std::string Unreadable(std::string_view name);
    // The length of `utf8` in UTF-16 code units; nothing when it is not
    // well-formed UTF-8 (overlong forms, surrogates and values above U+10FFFF
    // are not).
    static std::optional<std::size_t> Utf16Length(std::string_view utf8);
};

} // namespace tileback::protocol
