/*
 * Converts a history between its text and HistoryContent. Parse cuts the text into lines and hands
 * each to ReadLine, which tells a round, summary or mark by the keys present and lets the field
 * readers check the values it takes. Their LineFault comes back to Parse, which either drops a
 * cut-off last line or refuses the whole text. Lines must be read in order, because a mark changes
 * a round read before it. Line and RegisteredLine write the keys the readers ask for, so a key
 * renamed on one side must be renamed on the other.
 */
#include "records/HistoryLines.h"

#include "platform/core/Utf8Check.h"
#include "records/UtcTime.h"
#include "rules/GameSettings.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace tileback {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Parse catches just this type around a line, so any other exception passes through to its caller.
// As a runtime_error it can also leave ReadRound and ReadDay, whose callers cannot name this type.
struct LineFault : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A key holding null counts as present here and fails the caller's type check instead.
const nlohmann::json& Member(const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end()) {
        throw LineFault(std::string("\"") + key + "\" is missing");
    }
    return *it;
}

std::int64_t Whole(const nlohmann::json& object, const char* key, std::int64_t lo,
                   std::int64_t hi) {
    const nlohmann::json& v = Member(object, key);
    // A number written as 5.0 or 1e3 is parsed as floating point, so it is refused although its
    // value is whole.
    if (!v.is_number_integer()) {
        throw LineFault(std::string("\"") + key + "\" is not a whole number");
    }
    // An unsigned value above INT64_MAX would turn negative when converted. It is clamped first,
    // so 9223372036854775808 becomes INT64_MAX and fails the check below as too large, every upper
    // bound used here being smaller.
    const std::int64_t n = v.is_number_unsigned() && v.get<std::uint64_t>() > INT64_MAX
                               ? INT64_MAX
                               : v.get<std::int64_t>();
    if (n < lo || n > hi) {
        throw LineFault(std::string("\"") + key + "\" is out of range");
    }
    return n;
}

int Count(const nlohmann::json& object, const char* key) {
    return static_cast<int>(Whole(object, key, 0, HistoryLines::kMaxCount));
}

// A missing flag reads as false, but a null or a quoted "true" is a fault.
bool Flag(const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end()) {
        return false;
    }
    if (!it->is_boolean()) {
        throw LineFault(std::string("\"") + key + "\" is not true or false");
    }
    return it->get<bool>();
}

std::int64_t Time(const nlohmann::json& object, const char* key) {
    const nlohmann::json& v = Member(object, key);
    const std::optional<std::int64_t> t =
        v.is_string() ? UtcTime::Parse(v.get_ref<const std::string&>()) : std::nullopt;
    if (!t) {
        throw LineFault(std::string("\"") + key + "\" is not a UTC time such as 2024-05-01T12:34:56Z");
    }
    return *t;
}

void ReadSettings(const nlohmann::json& object, int& chain, int& backNum) {
    chain = static_cast<int>(Whole(object, "chain", GameSettings::kPlayableChain.min,
                                   GameSettings::kPlayableChain.max));
    backNum = static_cast<int>(Whole(object, "backNum", GameSettings::kPlayableBackNum.min,
                                     GameSettings::kPlayableBackNum.max));
}

HistoryRound Round(const nlohmann::json& object) {
    HistoryRound r;
    r.when = Time(object, "when");
    ReadSettings(object, r.chain, r.backNum);
    r.score = Count(object, "score");
    r.accepted = Count(object, "accepted");
    r.wrong = Count(object, "wrong");
    r.hints = Count(object, "hints");
    r.paths = Count(object, "paths");
    // Without the key, 7 paths and 2 wrong touches give 5 clean paths; 3 paths and 5 wrong touches
    // give 0, the min keeping the result from going negative.
    if (object.contains("clean")) {
        r.clean = Count(object, "clean");
        if (r.clean > r.paths) {
            throw LineFault("\"clean\" is more than \"paths\"");
        }
    } else {
        r.clean = r.paths - std::min(r.paths, r.wrong);
    }
    r.registered = Flag(object, "registered");
    r.verified = Flag(object, "verified");
    return r;
}

HistoryDay Day(const nlohmann::json& object) {
    HistoryDay d;
    const nlohmann::json& v = Member(object, "day");
    const std::optional<std::int64_t> day =
        v.is_string() ? UtcTime::ParseDay(v.get_ref<const std::string&>()) : std::nullopt;
    if (!day) {
        throw LineFault("\"day\" is not a UTC date such as 2024-05-01");
    }
    d.day = *day;
    ReadSettings(object, d.chain, d.backNum);
    // Whole numbers up to 2^52 are exact in a double, the type HistoryStats adds these sums in.
    constexpr std::int64_t kMaxSum = std::int64_t{1} << 52;
    d.rounds = Whole(object, "rounds", 1, kMaxSum);
    d.best = Count(object, "best");
    d.scoreSum = Whole(object, "scoreSum", 0, kMaxSum);
    d.accepted = Whole(object, "accepted", 0, kMaxSum);
    d.wrong = Whole(object, "wrong", 0, kMaxSum);
    d.hints = Whole(object, "hints", 0, kMaxSum);
    d.paths = Whole(object, "paths", 0, kMaxSum);
    // Bounded by the paths of the same summary, which therefore have to be read first.
    d.clean = Whole(object, "clean", 0, d.paths);
    return d;
}

// Reads one line into `into`; throws LineFault.
void ReadLine(std::string_view line, HistoryContent& into) {
    nlohmann::json object;
    try {
        object = nlohmann::json::parse(line);
    } catch (const nlohmann::json::exception&) {
        throw LineFault("it is not JSON");
    }
    if (!object.is_object()) {
        throw LineFault("it is not a JSON object");
    }
    // Tested before the mark, since a round's line carries "registered" too. There it is a
    // boolean, while in a mark it is a string holding the round's time.
    if (object.contains("when")) {
        into.rounds.push_back(Round(object));
        return;
    }
    if (object.contains("day")) {
        into.days.push_back(Day(object));
        return;
    }
    const auto mark = object.find("registered");
    if (mark != object.end() && mark->is_string()) {
        HistoryRound key;
        key.when = Time(object, "registered");
        ReadSettings(object, key.chain, key.backNum);
        key.score = Count(object, "score");
        // The mark belongs to the newest round it names.
        for (auto it = into.rounds.rbegin(); it != into.rounds.rend(); ++it) {
            // Only rounds from earlier lines can match. A mark that names none of them is dropped
            // without a fault.
            if (it->SameRound(key)) {
                it->registered = true;
                // A mark can set verified but not clear it: one without the key leaves an already
                // verified round as it was.
                it->verified = it->verified || Flag(object, "verified");
                break;
            }
        }
        return;
    }
    throw LineFault("it is no round, daily summary or mark");
}

std::string Settings(int chain, int backNum) {
    return ",\"chain\":" + std::to_string(chain) + ",\"backNum\":" + std::to_string(backNum);
}

} // namespace

HistoryRead HistoryLines::Parse(std::string_view text) {
    HistoryRead read;
    std::size_t at = text.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
    read.wholeBytes = at;
    // Checked over the whole text before any line is read, so this fault carries no line number
    // and leaves the content empty.
    if (!platform::IsUtf8(text.substr(at))) {
        read.fault = "it is not UTF-8 text";
        return read;
    }
    std::size_t lineNumber = 0;
    while (at < text.size()) {
        ++lineNumber;
        const std::size_t end = text.find('\n', at);
        const bool terminated = end != std::string_view::npos;
        std::string_view line = text.substr(at, terminated ? end - at : std::string_view::npos);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        // Blank lines are skipped but still counted, so the line number in a fault matches what an
        // editor shows.
        const bool blank = line.find_first_not_of(" \t") == std::string_view::npos;
        if (!blank) {
            try {
                ReadLine(line, read.content);
            } catch (const LineFault& e) {
                // Only the last line can lack its line end, so a fault there is taken for a write
                // cut short and the lines before it are kept. wholeBytes still points at its
                // start: a 60-byte whole line followed by 40 torn bytes gives 60.
                if (!terminated) {
                    read.tornTail = true;
                    return read;
                }
                read.fault = "line " + std::to_string(lineNumber) + ": " + e.what();
                // A fault in a finished line refuses everything, so a caller does not get half a
                // history along with a fault.
                read.content = {};
                return read;
            }
        }
        if (!terminated) {
            // A tail of spaces needs no line end added, because JSON allows blanks before an
            // object appended after them.
            read.unterminatedTail = !blank;
            read.wholeBytes = text.size();
            return read;
        }
        at = end + 1;
        read.wholeBytes = at;
    }
    return read;
}

// The type is checked first because a lookup in an array or number finds nothing, and the message
// would then blame a missing "when".
HistoryRound HistoryLines::ReadRound(const nlohmann::json& object) {
    if (!object.is_object()) {
        throw std::runtime_error("a round is not a JSON object");
    }
    return Round(object);
}

HistoryDay HistoryLines::ReadDay(const nlohmann::json& object) {
    if (!object.is_object()) {
        throw std::runtime_error("a daily summary is not a JSON object");
    }
    return Day(object);
}

// Built by hand without escaping, as the values are only numbers, booleans and formatted times.
// Nothing is range-checked: a score above kMaxCount would make a line that Parse refuses.
std::string HistoryLines::Line(const HistoryRound& r) {
    return "{\"when\":\"" + UtcTime::Format(r.when) + "\"" + Settings(r.chain, r.backNum) +
           ",\"score\":" + std::to_string(r.score) + ",\"accepted\":" + std::to_string(r.accepted) +
           ",\"wrong\":" + std::to_string(r.wrong) + ",\"hints\":" + std::to_string(r.hints) +
           ",\"paths\":" + std::to_string(r.paths) + ",\"clean\":" + std::to_string(r.clean) +
           ",\"registered\":" + (r.registered ? "true" : "false") +
           ",\"verified\":" + (r.verified ? "true" : "false") + "}\n";
}

std::string HistoryLines::Line(const HistoryDay& d) {
    return "{\"day\":\"" + UtcTime::FormatDay(d.day) + "\"" + Settings(d.chain, d.backNum) +
           ",\"rounds\":" + std::to_string(d.rounds) + ",\"best\":" + std::to_string(d.best) +
           ",\"scoreSum\":" + std::to_string(d.scoreSum) +
           ",\"accepted\":" + std::to_string(d.accepted) + ",\"wrong\":" + std::to_string(d.wrong) +
           ",\"hints\":" + std::to_string(d.hints) + ",\"paths\":" + std::to_string(d.paths) +
           ",\"clean\":" + std::to_string(d.clean) + "}\n";
}

// Time, settings and score are exactly what SameRound compares, so they are enough to find the
// round again. An unverified mark leaves out "verified", which reads back as false.
std::string HistoryLines::RegisteredLine(const HistoryRound& r) {
    return "{\"registered\":\"" + UtcTime::Format(r.when) + "\"" + Settings(r.chain, r.backNum) +
           ",\"score\":" + std::to_string(r.score) + (r.verified ? ",\"verified\":true" : "") +
           "}\n";
}

std::string HistoryLines::Text(const HistoryContent& content) {
    std::string text;
    // The 180 bytes a line are an estimate that saves regrowing; a longer line still fits, as the
    // string grows.
    text.reserve(content.rounds.size() * 180 + content.days.size() * 180);
    for (const HistoryDay& d : content.days) {
        text += Line(d);
    }
    // No marks are written, since each round's own line already holds both flags.
    for (const HistoryRound& r : content.rounds) {
        text += Line(r);
    }
    return text;
}

} // namespace tileback
