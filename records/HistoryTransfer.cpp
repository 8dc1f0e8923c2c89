/*
 * Writes a round history out as CSV or JSON text and reads such text back. Parse checks the size,
 * drops a byte order mark and checks the encoding, then lets the first character that is not blank
 * choose the reader: an opening brace leads to ParseJson or the history-line parser, other input
 * to ParseCsv. The row readers throw on bad input; ParseCsv and ParseJson catch this and turn it
 * into a refusal that says where the bad entry stands. Whichever reader ran, its content then
 * passes one shared check against `now`.
 */
#include "records/HistoryTransfer.h"

#include "platform/core/ParseInt.h"
#include "platform/core/Utf8Check.h"
#include "records/UtcTime.h"
#include "rules/GameSettings.h"

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <vector>

namespace tileback {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The parts are views into `line`, so its text must outlive them. Empty parts are kept: "a,,b"
// gives three, an empty line gives one, and text that ends in the separator gives an empty last
// part.
std::vector<std::string_view> Split(std::string_view line, char by) {
    std::vector<std::string_view> parts;
    std::size_t at = 0;
    while (true) {
        const std::size_t end = line.find(by, at);
        parts.push_back(line.substr(at, end == std::string_view::npos ? end : end - at));
        if (end == std::string_view::npos) {
            return parts;
        }
        at = end + 1;
    }
}

// `lo` and `hi` must themselves fit an int, as the value within them is cast to one. `name` goes
// into the message that ParseCsv later puts after the line number.
int Field(std::string_view text, std::int64_t lo, std::int64_t hi, const char* name) {
    const auto n = platform::ParseInt(text, {lo, hi});
    if (!n) {
        throw std::runtime_error(std::string(name) + " is not a whole number from " +
                                 std::to_string(lo) + " to " + std::to_string(hi));
    }
    return static_cast<int>(*n);
}

bool Flag(std::string_view text, const char* name) {
    if (text == "true") {
        return true;
    }
    if (text == "false") {
        return false;
    }
    throw std::runtime_error(std::string(name) + " is not true or false");
}

HistoryRound CsvRound(std::string_view line) {
    const std::vector<std::string_view> f = Split(line, ',');
    // Checked before the parts are indexed up to f[10]. Quotes mean nothing to Split, so a comma
    // inside a quoted value counts as a column break and makes 12 columns.
    if (f.size() != 11) {
        throw std::runtime_error("it has " + std::to_string(f.size()) + " columns, not 11");
    }
    HistoryRound r;
    const auto when = UtcTime::Parse(f[0]);
    if (!when) {
        throw std::runtime_error("when is not a UTC time such as 2024-05-01T12:34:56Z");
    }
    r.when = *when;
    r.chain = Field(f[1], GameSettings::kPlayableChain.min, GameSettings::kPlayableChain.max, "chain");
    r.backNum = Field(f[2], GameSettings::kPlayableBackNum.min, GameSettings::kPlayableBackNum.max,
                      "backNum");
    r.score = Field(f[3], 0, HistoryLines::kMaxCount, "score");
    r.accepted = Field(f[4], 0, HistoryLines::kMaxCount, "accepted");
    r.wrong = Field(f[5], 0, HistoryLines::kMaxCount, "wrong");
    r.hints = Field(f[6], 0, HistoryLines::kMaxCount, "hints");
    r.paths = Field(f[7], 0, HistoryLines::kMaxCount, "paths");
    // Bounded by the row's own paths, which must therefore be read first: with paths 3, a clean of
    // 4 is refused as not from 0 to 3.
    r.clean = Field(f[8], 0, r.paths, "clean");
    r.registered = Flag(f[9], "registered");
    r.verified = Flag(f[10], "verified");
    return r;
}

// A refusal is a Read without content; Parse tests for the content, not for the text.
HistoryTransfer::Read Refuse(std::string why) {
    return {std::nullopt, std::move(why)};
}

HistoryTransfer::Read ParseCsv(std::string_view text) {
    HistoryContent content;
    std::size_t lineNumber = 0;
    for (std::string_view line : Split(text, '\n')) {
        // Blank lines are counted too, so the number in a refusal matches what a text editor
        // shows.
        ++lineNumber;
        // Lines that end in CR LF still carry the CR after the split; left there, it would spoil
        // the header comparison and the last column.
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        // The header must be the very first line. Empty input still gives one empty line here, so
        // it is refused for its columns rather than read as an empty history.
        if (lineNumber == 1) {
            if (line != HistoryTransfer::kCsvHeader) {
                return Refuse(std::string("its CSV columns are not ") + HistoryTransfer::kCsvHeader);
            }
            continue;
        }
        // The newline that ends the last row leaves an empty part behind it, which is no row.
        if (line.empty()) {
            continue;
        }
        try {
            content.rounds.push_back(CsvRound(line));
        } catch (const std::exception& e) {
            return Refuse("line " + std::to_string(lineNumber) + ": " + e.what());
        }
    }
    return {std::move(content), ""};
}

HistoryTransfer::Read ParseJson(const nlohmann::json& doc) {
    const auto format = doc.find("format");
    // A format that is not a string compares as unequal, so it is refused here and does not throw.
    if (format == doc.end() || *format != HistoryTransfer::kFormat) {
        return Refuse(std::string("it is no ") + HistoryTransfer::kFormat + " JSON file");
    }
    const auto version = doc.find("version");
    // The type is tested before the value is fetched, because get would throw on a string and
    // nothing here catches that. A version written as 1.0 is a floating-point number and is
    // refused.
    if (version == doc.end() || !version->is_number_integer() || version->get<std::int64_t>() < 1 ||
        version->get<std::int64_t>() > HistoryTransfer::kVersion) {
        return Refuse("its version is not one this game reads (1 to " +
                      std::to_string(HistoryTransfer::kVersion) + ")");
    }
    HistoryContent content;
    // A missing list counts as empty, so a document with just its format and version reads as an
    // empty history.
    for (const char* key : {"rounds", "days"}) {
        const auto list = doc.find(key);
        if (list == doc.end()) {
            continue;
        }
        if (!list->is_array()) {
            return Refuse(std::string("\"") + key + "\" is not a list");
        }
        // Declared outside the try so that the handler can still name the entry that failed, such
        // as rounds[2] for the third.
        std::size_t i = 0;
        try {
            for (; i < list->size(); ++i) {
                // The first letter alone tells the two keys apart; another key in this loop would
                // need a different test.
                if (key[0] == 'r') {
                    content.rounds.push_back(HistoryLines::ReadRound((*list)[i]));
                } else {
                    content.days.push_back(HistoryLines::ReadDay((*list)[i]));
                }
            }
        } catch (const std::exception& e) {
            return Refuse(std::string(key) + "[" + std::to_string(i) + "]: " + e.what());
        }
    }
    return {std::move(content), ""};
}

// Drops the last character of a history line, whatever it is, since Json puts its own separators
// between the entries.
std::string JsonOf(const std::string& line) {
    return line.substr(0, line.size() - 1);
}

} // namespace

std::string HistoryTransfer::Csv(const HistoryContent& history) {
    std::string text = std::string(kCsvHeader) + "\n";
    for (const HistoryRound& r : history.rounds) {
        // The order of the columns must stay that of kCsvHeader and of CsvRound, which reads them
        // by position.
        text += UtcTime::Format(r.when) + "," + std::to_string(r.chain) + "," +
                std::to_string(r.backNum) + "," + std::to_string(r.score) + "," +
                std::to_string(r.accepted) + "," + std::to_string(r.wrong) + "," +
                std::to_string(r.hints) + "," + std::to_string(r.paths) + "," +
                std::to_string(r.clean) + "," + (r.registered ? "true" : "false") + "," +
                (r.verified ? "true" : "false") + "\n";
    }
    return text;
}

std::string HistoryTransfer::Json(const HistoryContent& history) {
    std::string text = std::string("{\"format\":\"") + kFormat +
                       "\",\"version\":" + std::to_string(kVersion) + ",\"rounds\":[";
    for (std::size_t i = 0; i < history.rounds.size(); ++i) {
        // The separator goes before each entry, so none trails the last: two rounds A and B come
        // out as "[", A and a comma, then B and "]", on three lines.
        text += (i ? ",\n" : "\n") + JsonOf(HistoryLines::Line(history.rounds[i]));
    }
    text += "],\"days\":[";
    for (std::size_t i = 0; i < history.days.size(); ++i) {
        text += (i ? ",\n" : "\n") + JsonOf(HistoryLines::Line(history.days[i]));
    }
    return text + "]}\n";
}

HistoryTransfer::Read HistoryTransfer::Parse(std::string_view bytes, std::int64_t now) {
    // A file of exactly kMaxImportBytes still passes; the message divides the limit down to 32
    // MiB.
    if (bytes.size() > kMaxImportBytes) {
        return Refuse("it is larger than " + std::to_string(kMaxImportBytes / (1024 * 1024)) + " MiB");
    }
    // Must come before the first character is looked at: with the mark in place, JSON would be
    // taken for CSV and a CSV header would not match.
    if (bytes.starts_with(kByteOrderMark)) {
        bytes.remove_prefix(kByteOrderMark.size());
    }
    if (!platform::IsUtf8(bytes)) {
        return Refuse("it is not UTF-8 text");
    }
    Read read;
    // Finds the character that decides the format but trims nothing, so a CSV file with a blank
    // before its header is still refused.
    const std::size_t first = bytes.find_first_not_of(" \t\r\n");
    if (first != std::string_view::npos && bytes[first] == '{') {
        nlohmann::json doc;
        bool whole = true;
        try {
            doc = nlohmann::json::parse(bytes);
        } catch (const nlohmann::json::exception&) {
            whole = false;
        }
        // A history of several lines fails to parse as one document, and a single line may parse
        // but is told apart by having no "format" key. Both go on to the history-line parser.
        if (whole && doc.is_object() && doc.contains("format")) {
            read = ParseJson(doc);
        } else {
            // A history file itself: JSON Lines.
            HistoryRead lines = HistoryLines::Parse(bytes);
            if (!lines.fault.empty() || lines.tornTail) {
                return Refuse(lines.tornTail ? "its last line is cut short"
                                             : "it is neither the game's JSON nor its history (" +
                                                   lines.fault + ")");
            }
            read.content = std::move(lines.content);
        }
    } else {
        read = ParseCsv(bytes);
    }
    // Passes on the reader's own refusal before the content is dereferenced below.
    if (!read.content) {
        return read;
    }
    for (const HistoryRound& r : read.content->rounds) {
        // A round at exactly `now` is accepted.
        if (r.when > now) {
            return Refuse("a round of " + UtcTime::Format(r.when) + " is from the future");
        }
    }
    for (const HistoryDay& d : read.content->days) {
        // Days are compared as whole UTC days, so a summary of the current day passes.
        if (d.day > UtcTime::Day(now)) {
            return Refuse("a day " + UtcTime::FormatDay(d.day) + " is from the future");
        }
    }
    return read;
}

} // namespace tileback
