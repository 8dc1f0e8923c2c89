// SPDX-License-Identifier: MIT
#pragma once

#include "server/RankingStore.h"

#include <string>
#include <string_view>
#include <vector>

namespace tileback::server {

// The server's answers as JSON text, with the keys in the order the game's
// records declare them and every value of the ranking a string. Text is
// written as UTF-8; only quotes, backslashes and control characters are escaped.
struct RankingJson {
    // {"is_new_record":true}
    static std::string CheckRecord(bool isNewRecord);
    // {"name":"...","id":"..."}
    static std::string PlayerInfo(const PlayerRecord& player);
    // [{"id":"...","name":"...","chain_n":"5-3","score":"120","verified":false},...]
    static std::string Ranking(const std::vector<RankingRow>& rows);
    // Appends `text` as a JSON string, quotes included.
    static void AppendString(std::string& out, std::string_view text);
};

} // namespace tileback::server
