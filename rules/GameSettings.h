// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tileback {

// An inclusive range of whole numbers a setting may take.
struct SettingRange {
    int min = 0;
    int max = 0;
    constexpr bool Contains(int v) const { return v >= min && v <= max; }
};

// The two settings of a game, the chain length L (tiles per pattern) and the
// back number N (how many patterns back the player recalls), with their keys
// in the scene-shared store, their defaults and their ranges. The one place
// that knows them: the title menu, the result screen, the game, the command
// line and the ranking server all ask here. The store itself keeps text;
// this turns it into numbers and back. Pure: no I/O, and of the engine only
// platform/core's number reading.
struct GameSettings {
    static constexpr const char* kChainKey = "Chain";
    static constexpr const char* kBackNumKey = "BackNum";
    // Where the game leaves its whole-number score for the result screen.
    static constexpr const char* kScoreKey = "Score";
    static constexpr int kDefaultChain = 4;
    static constexpr int kDefaultBackNum = 2;
    // What the title menu offers, and so what the ranking accepts.
    static constexpr SettingRange kChainChoices{4, 6};
    static constexpr SettingRange kBackNumChoices{2, 4};
    // What a game can be played with (the judging needs L >= 3 and N >= 1);
    // --set and scene data may choose any of these for demos and tests.
    static constexpr SettingRange kPlayableChain{3, 20};
    static constexpr SettingRange kPlayableBackNum{1, 10};

    int chain = kDefaultChain;
    int backNum = kDefaultBackNum;

    // The playable range of a key's setting, or nothing for a key that is no setting.
    static std::optional<SettingRange> PlayableRange(std::string_view key);
    // Decimal digits only (no sign, no spaces), nine at most counting leading
    // zeros, naming a number within `range`.
    static std::optional<int> Parse(std::string_view text, SettingRange range);
    // Checks a value given for a store key: empty when it is fine (any key
    // that is no setting is fine), else the complaint, such as "Chain must be
    // a whole number from 3 to 20".
    static std::string Check(std::string_view key, std::string_view value);

    // Whether both are among the title menu's choices.
    bool IsMenuChoice() const {
        return kChainChoices.Contains(chain) && kBackNumChoices.Contains(backNum);
    }
    // The chain-and-N text the ranking keeps: "5-3" for L = 5, N = 3.
    std::string ChainAndN() const;
    // The chain-and-N text of the two settings as the store holds them, each
    // passed on as it is ("" for one the store does not hold): what the
    // result screen registers its score under.
    static std::string ChainAndN(std::string_view chainText, std::string_view backNumText);
    // Reads a chain-and-N text: two decimal numbers joined by "-", each among
    // the title menu's choices; nothing for anything else.
    static std::optional<GameSettings> ParseMenuChainAndN(std::string_view text);

    friend bool operator==(const GameSettings&, const GameSettings&) = default;
};

} // namespace tileback
