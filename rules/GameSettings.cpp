// SPDX-License-Identifier: MIT
#include "rules/GameSettings.h"

#include "platform/core/ParseInt.h"
#include "protocol/ChainAndN.h"

#include <cstddef>

namespace tileback {

namespace {

// The longest text a setting is read from, leading zeros included:
// "000000004" is a setting, "0000000004" is not.
constexpr std::size_t kMaxSettingText = 9;

} // namespace

// Check relies on the empty result to tell a key that is no setting from one with a range to
// enforce.
std::optional<SettingRange> GameSettings::PlayableRange(std::string_view key) {
    if (key == kChainKey) {
        return kPlayableChain;
    }
    if (key == kBackNumKey) {
        return kPlayableBackNum;
    }
    return std::nullopt;
}

std::optional<int> GameSettings::Parse(std::string_view text, SettingRange range) {
    if (text.size() > kMaxSettingText) {
        return std::nullopt;
    }
    // The bounds passed here are ints, so a value that is returned fits the cast below.
    const auto value = platform::ParseInt(text, {range.min, range.max});
    if (!value) {
        return std::nullopt;
    }
    return static_cast<int>(*value);
}

// An unknown key passes whatever its value is. For "BackNum", "10" gives an empty string, while
// "11" gives the complaint with the range 1 to 10.
std::string GameSettings::Check(std::string_view key, std::string_view value) {
    const auto range = PlayableRange(key);
    if (!range || Parse(value, *range)) {
        return "";
    }
    return std::string(key) + " must be a whole number from " + std::to_string(range->min) +
           " to " + std::to_string(range->max);
}

std::string GameSettings::ChainAndN() const {
    return protocol::ChainAndN::Join(std::to_string(chain), std::to_string(backNum));
}

std::string GameSettings::ChainAndN(std::string_view chainText, std::string_view backNumText) {
    return protocol::ChainAndN::Join(chainText, backNumText);
}

std::optional<GameSettings> GameSettings::ParseMenuChainAndN(std::string_view text) {
    const auto parts = protocol::ChainAndN::Split(text);
    if (!parts) {
        return std::nullopt;
    }
    // Uses the menu's choices, not the wider playable ranges: "5-3" gives chain 5 and back number
    // 3, but "7-3" gives nothing, since 7 is playable yet above the menu's 6.
    const auto chain = Parse(parts->first, kChainChoices);
    const auto backNum = Parse(parts->second, kBackNumChoices);
    if (!chain || !backNum) {
        return std::nullopt;
    }
    return GameSettings{*chain, *backNum};
}

} // namespace tileback
