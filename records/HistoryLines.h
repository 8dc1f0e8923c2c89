#pragma once

#include "records/HistoryDay.h"
#include "records/HistoryRound.h"

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tileback {

// What a history holds: its rounds in the order they were kept, and the
// daily summaries its oldest rounds were folded into.
struct HistoryContent {
    std::vector<HistoryRound> rounds;
    std::vector<HistoryDay> days;
};

// What reading a history's text found.
struct HistoryRead {
    HistoryContent content;
    // Set when the text is no history: its first fault, with its line.
    std::string fault;
    // The last line had no line end and did not read (a write cut short):
    // it was left out.
    bool tornTail = false;
    // The bytes of the whole lines read; a torn tail starts here.
    std::size_t wholeBytes = 0;
    // The last line read but had no line end: one must be added before
    // anything is appended.
    bool unterminatedTail = false;
};

// The round history's text: UTF-8 JSON Lines, one object a line, each a
// round, a daily summary or a mark that the ranking took a round's score:
//
//   {"when":"2024-05-01T12:34:56Z","chain":5,"backNum":3,"score":120,
//    "accepted":40,"wrong":2,"hints":1,"paths":7,"clean":6,
//    "registered":false,"verified":false}
//   {"day":"2024-04-01","chain":5,"backNum":3,"rounds":12,"best":300,
//    "scoreSum":2400,"accepted":480,"wrong":20,"hints":9,"paths":80,"clean":70}
//   {"registered":"2024-05-01T12:34:56Z","chain":5,"backNum":3,"score":120}
//   {"registered":"2024-05-01T12:34:56Z","chain":5,"backNum":3,"score":120,
//    "verified":true}
//
// The mark says "verified" when the ranking replayed the round's record.
// Keys a line does not need are skipped, so a later version's extra fields
// read; "clean" may be missing (an earlier version's round), and then counts
// each wrong touch as spoiling one path. Numbers are whole and in range,
// settings playable. Pure: reads and writes text only.
class HistoryLines {
public:
    HistoryLines() = delete;

    // The largest count or score a line may hold.
    static constexpr int kMaxCount = 1'000'000'000;

    // Reads a whole history's text (a byte-order mark at its start is skipped).
    static HistoryRead Parse(std::string_view text);
    // One round as an object: the export's and a line's form.
    static HistoryRound ReadRound(const nlohmann::json& object);
    // One daily summary as an object.
    static HistoryDay ReadDay(const nlohmann::json& object);

    // The line of a round, a summary or a registration mark, with its line end.
    static std::string Line(const HistoryRound& round);
    static std::string Line(const HistoryDay& day);
    static std::string RegisteredLine(const HistoryRound& round);
    // The whole text of `content`: summaries, then rounds.
    static std::string Text(const HistoryContent& content);
};

} // namespace tileback
