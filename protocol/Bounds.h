// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

// The bounds every value on the wire keeps, which the game checks in each
// answer before it stores or shows anything of it: a server that sends more
// is as broken as one that sends no JSON. The scores' bound is the rules'
// (ScoreRules::MaxScore), not the protocol's.
namespace tileback::protocol {

struct Bounds {
    // A player id: this many hexadecimal digits (128 bits).
    static constexpr std::size_t kIdDigits = 32;
    // A player's name: 1 to this many UTF-16 code units.
    static constexpr std::size_t kMaxNameUnits = 8;
    // The most rows one ranking answer may hold.
    static constexpr std::size_t kMaxRankingRows = 1000;
    // The most rows one page of a setting's ranking may ask for.
    static constexpr std::size_t kMaxPageRows = 100;
    // The rows shown above and below the player's own.
    static constexpr std::size_t kNeighbourRows = 5;
    // The most rows one setting's ranking can count (and so the largest
    // offset and rank); more than any ranking will hold.
    static constexpr std::int64_t kMaxStandingRows = 1'000'000'000;

    // Whether `id` is kIdDigits hexadecimal digits (either case).
    static bool IsPlayerId(std::string_view id);
    // The length of `utf8` in UTF-16 code units; nothing when it is not
    // well-formed UTF-8.
    static std::optional<std::size_t> Utf16Length(std::string_view utf8);
    // Whether `name` is well-formed UTF-8 of 1 to kMaxNameUnits UTF-16 code
    // units without control characters.
    static bool IsPlayerName(std::string_view name);
};

} // namespace tileback::protocol
