// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <string_view>

// The names the game and the ranking server agree on: the form fields of the
// two POSTs, in the order the game sends them, and the keys of the three kinds
// of answer, in the order the server writes them.
namespace tileback::protocol {

// The fields of a score registration.
struct RegistForm {
    static constexpr const char* kId = "id";
    static constexpr const char* kChainAndN = "chainAndN";
    static constexpr const char* kScore = "score";
    static constexpr std::array<std::string_view, 3> kOrder{kId, kChainAndN, kScore};
};

// The fields of a rename.
struct UpdateNameForm {
    static constexpr const char* kId = "id";
    static constexpr const char* kName = "name";
    static constexpr std::array<std::string_view, 2> kOrder{kId, kName};
};

// The answer to a registration: {"is_new_record": bool}.
struct CheckRecordKeys {
    static constexpr const char* kIsNewRecord = "is_new_record";
};

// A player's identity, as answered and as the data file keeps it:
// {"name": string, "id": string}.
struct PlayerInfoKeys {
    static constexpr const char* kName = "name";
    static constexpr const char* kId = "id";
};

// One row of the ranking: {"id", "name", "chain_n", "score"}, all strings.
struct RecordKeys {
    static constexpr const char* kId = "id";
    static constexpr const char* kName = "name";
    static constexpr const char* kChainN = "chain_n";
    static constexpr const char* kScore = "score";
};

} // namespace tileback::protocol
