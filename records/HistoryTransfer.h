#pragma once

#include "records/HistoryLines.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tileback {

// The round history as a player takes it away and brings it back: CSV
// (one round a row, under the header kCsvHeader; daily summaries are left
// out) or JSON ({"format":"tileback-history","version":1,"rounds":[...],
// "days":[...]}, each round and summary as a history line writes it). An
// import reads either, or a history file itself (JSON Lines), checks all of
// it first, and refuses the whole file for one bad row, a row from the
// future, or wrong CSV columns. Pure: no files, no clock.
class HistoryTransfer {
public:
    HistoryTransfer() = delete;

    static constexpr const char* kCsvHeader =
        "when,chain,backNum,score,accepted,wrong,hints,paths,clean,registered,verified";
    static constexpr const char* kFormat = "tileback-history";
    static constexpr int kVersion = 1;
    // A larger file is refused unread.
    static constexpr std::size_t kMaxImportBytes = 32 * 1024 * 1024;

    static std::string Csv(const HistoryContent& history);
    static std::string Json(const HistoryContent& history);

    // What an import file holds, or why it is refused.
    struct Read {
        std::optional<HistoryContent> content;
        std::string refusal;
    };
    // Reads an import file's bytes; `now` (UTC seconds) is the latest time a
    // row may hold.
    static Read Parse(std::string_view bytes, std::int64_t now);
};

} // namespace tileback
