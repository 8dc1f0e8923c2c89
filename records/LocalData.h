// SPDX-License-Identifier: MIT
#pragma once

#include "records/JsonModel.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {
class Engine;
}

namespace tileback {

// The typed face of the local data file: the best score reached on this
// device and the player identity the ranking server issued. Every read goes to
// the file, and every change is applied, under the data directory's lock, to
// what the file holds at that moment (LocalStorage::Update), so two games on
// one directory lose nothing of each other's: a best score only rises, an
// identity once stored is never replaced by another issued later, and a
// rename changes the name alone. The result screen reads and raises the best
// score; the ranking and the registrations store the identity and the name.
// Reads always return a value and writes always return: a missing or
// unreadable file reads as nothing stored, and a failed write leaves the file
// as it was (LocalStorage says so on stderr). Each operation works on the
// data file of the engine it is given (LocalStorage::Of). Main thread only.
class LocalData {
public:
    LocalData() = delete;

    // What raising the best score did.
    struct BestAfter {
        // The best score stored after it, as BestScore would read it.
        std::string best;
        // Whether the score given became the best.
        bool raised = false;
    };

    // The stored best score as it was written, or "0" when none is stored.
    static std::string BestScore(platform::Engine& engine);
    // Stores `text` as the best score when it is a score (decimal digits,
    // within 32 bits) larger than the one stored at this moment, compared as
    // numbers; the player identity stays.
    static BestAfter RaiseBestScore(platform::Engine& engine, const std::string& text);

    // A copy of the stored identity, or nothing when none is stored: changing
    // it changes nothing until it is written back.
    static std::optional<JsonModel::PlayerInfo> PlayerInfo(platform::Engine& engine);
    // Stores `issued`, an identity the server has just issued, unless the
    // file holds one with an id by now (another game, or another answer, came
    // first): then `issued` is dropped, with a trace event saying so. Returns
    // the identity stored after it.
    static std::optional<JsonModel::PlayerInfo>
    StoreIssuedIdentity(platform::Engine& engine, const JsonModel::PlayerInfo& issued);
    // Changes the stored identity's name to `name`, its id staying as the file
    // holds it now; nothing when no identity is stored. Returns whether one was.
    static bool SetPlayerName(platform::Engine& engine, const std::string& name);
    // Stores `info` as it is, or removes the identity when it is nothing; the
    // best score stays. The game itself only adds to an identity (the two
    // calls above); this replaces one, for tools and tests.
    static void SetPlayerInfo(platform::Engine& engine,
                              const std::optional<JsonModel::PlayerInfo>& info);

    // A best score's text as a 32-bit signed decimal integer: optional minus
    // sign and digits only, in range; anything else (which only a hand-made
    // value holds) is 0.
    static int ParseBestScore(std::string_view text);

private:
    // The stored record, or an empty one when nothing is stored.
    static JsonModel::LocalData Read(platform::Engine& engine);
    // Under the lock: reads, applies `update` (nothing leaves the file as it
    // is) and writes the result back.
    static void Rewrite(
        platform::Engine& engine,
        const std::function<std::optional<JsonModel::LocalData>(JsonModel::LocalData)>& update);
};

} // namespace tileback
