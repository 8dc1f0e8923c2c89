// SPDX-License-Identifier: MIT
#pragma once

#include "server/RankingStore.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tileback::server {

// The server's answers as JSON text, with the keys in the order the game's
// records declare them and every value of the ranking a string. Text is
// written as UTF-8; only quotes, backslashes and control characters are escaped.
struct RankingJson {
    // {"is_new_record":true}
    static std::string CheckRecord(bool isNewRecord, bool verified);
    // {"name":"...","id":"..."}
    static std::string PlayerInfo(const PlayerRecord& player);
    // [{"id":"...","name":"...","chain_n":"5-3","score":"120","verified":false},...]
    static std::string Ranking(const std::vector<RankingRow>& rows);
    // {"round_id":"...","seed":"123"}
    static std::string Round(std::string_view roundId, std::uint64_t seed);
    // {"id":"...","chain_n":"5-3","record":"..."}
    static std::string RoundRecord(std::string_view id, std::string_view chainAndN,
                                   std::string_view record);
    // Appends `text` as a JSON string, quotes included.
    static void AppendString(std::string& out, std::string_view text);
};

} // namespace tileback::server
