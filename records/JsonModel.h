// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The plain records that the local data file holds and the ranking server
// sends: public fields that map one to one, in declaration order, onto JSON
// keys. An absent string is JSON null. Readers and writers live beside their
// users (LocalStorage for the file, API for the server's answers).
namespace tileback::JsonModel {

// The player's identity as the ranking server issued it, with the current name.
struct PlayerInfo {
    std::optional<std::string> name;
    std::optional<std::string> id;
    friend bool operator==(const PlayerInfo&, const PlayerInfo&) = default;
};

// The whole content of the local data file.
struct LocalData {
    // The best score on this device, decimal text; absent reads as "0".
    std::optional<std::string> bestScore;
    // Absent until the ranking server has issued an identity.
    std::optional<PlayerInfo> playerInfo;
    friend bool operator==(const LocalData&, const LocalData&) = default;
};

// The whole content of the settings file, beside the data file: each key
// absent (an older or a hand-made file) reads as its default.
struct SettingsFile {
    std::optional<int> volume;
    std::optional<bool> mute;
    // "auto", "en" or "ja".
    std::optional<std::string> language;
    std::optional<bool> reducedMotion;
    std::optional<bool> colourCues;
    std::optional<int> lastChain;
    std::optional<int> lastBackNum;
    friend bool operator==(const SettingsFile&, const SettingsFile&) = default;
};

// The answer to a score registration.
struct CheckRecord {
    bool is_new_record = false;
    // The server replayed the round's record and kept the score it reached.
    bool verified = false;
    friend bool operator==(const CheckRecord&, const CheckRecord&) = default;
};

// One entry of the ranking, best first in the server's array. Its `id` is
// the player's public handle (an older server sent the player id itself).
struct Record {
    std::optional<std::string> id;
    std::optional<std::string> name;
    // The settings, as registered: chain length, "-", back number ("5-3").
    std::optional<std::string> chain_n;
    std::optional<std::string> score;
    // Whether the server replayed the round of this score; absent is false.
    bool verified = false;
    friend bool operator==(const Record&, const Record&) = default;
};

// A round the ranking server handed out: the seed to play it from, and the
// id its registration sends back.
struct Round {
    std::optional<std::string> round_id;
    std::optional<std::string> seed;
    friend bool operator==(const Round&, const Round&) = default;
};

// The record kept with a ranking row's best: its round, in base64url.
struct RoundRecord {
    std::optional<std::string> id;
    std::optional<std::string> chain_n;
    std::optional<std::string> record;
    friend bool operator==(const RoundRecord&, const RoundRecord&) = default;
};

// One setting's ranking in one period: a page of it, or the rows around
// the player. The first row ranks offset + 1; rank is the player's own (0
// when the player has no row there, or the answer is a page).
struct Standings {
    std::optional<std::string> chain_n;
    std::optional<std::string> period;
    // The Monday 00:00 UTC the week began, for a weekly ranking.
    std::optional<std::string> since;
    std::uint64_t total = 0;
    std::uint64_t rank = 0;
    std::uint64_t offset = 0;
    std::vector<Record> rows;
    friend bool operator==(const Standings&, const Standings&) = default;
};

// Where a score stands among the bests of its setting.
struct Percentile {
    std::optional<std::string> chain_n;
    std::optional<std::string> score;
    std::uint64_t below = 0;
    std::uint64_t total = 0;
    // 100 * below / total rounded down; 0 when total is.
    int percentile = 0;
    friend bool operator==(const Percentile&, const Percentile&) = default;
};

} // namespace tileback::JsonModel
