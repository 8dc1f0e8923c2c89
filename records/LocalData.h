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
// the file and every write rewrites the whole file, keeping the other field as
// it was last stored. The result screen reads and raises the best score; the
// ranking reads the player id and stores the identity and the player's name.
// Reads always return a value and writes always return: a missing or
// unreadable file reads as nothing stored, and a failed write leaves the file
// as it was (LocalStorage says so on stderr). Each operation works on the
// data file of the engine it is given (LocalStorage::Of). Main thread only.
class LocalData {
public:
    LocalData() = delete;

    // The stored best score as it was written, or "0" when none is stored.
    static std::string BestScore(platform::Engine& engine);
    // Stores `text` as the best score; the player identity stays.
    static void SetBestScore(platform::Engine& engine, const std::string& text);

    // A copy of the stored identity, or nothing when none is stored: changing
    // it changes nothing until it is written back.
    static std::optional<JsonModel::PlayerInfo> PlayerInfo(platform::Engine& engine);
    // Stores `info`, or removes the identity when it is nothing; the best score stays.
    static void SetPlayerInfo(platform::Engine& engine,
                              const std::optional<JsonModel::PlayerInfo>& info);

    // A best score's text as a 32-bit signed decimal integer: optional minus
    // sign and digits only, in range; anything else (which only a damaged or
    // foreign file holds) is 0.
    static int ParseBestScore(std::string_view text);

private:
    // The stored record, or an empty one when nothing is stored.
    static JsonModel::LocalData Read(platform::Engine& engine);
    static void Write(platform::Engine& engine, const JsonModel::LocalData& data);
    // Reads, applies `update` and writes the result back.
    static void Rewrite(platform::Engine& engine,
                        const std::function<JsonModel::LocalData(JsonModel::LocalData)>& update);
};

} // namespace tileback
