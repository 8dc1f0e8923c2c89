#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tileback {

// Times of the round history, in UTC: seconds since 1970-01-01T00:00:00Z
// and days since 1970-01-01, written as "2024-05-01T12:34:56Z" and
// "2024-05-01". Pure: nothing here reads a clock; the app layer takes the
// time and hands it in.
class UtcTime {
public:
    UtcTime() = delete;

    // The earliest and latest times a history holds (2000 to 9999).
    static constexpr std::int64_t kEarliest = 946684800;
    static constexpr std::int64_t kLatest = 253402300799;
    static constexpr std::int64_t kSecondsADay = 86400;

    // "YYYY-MM-DDTHH:MM:SSZ" of a time within [kEarliest, kLatest].
    static std::string Format(std::int64_t seconds);
    // Reads exactly that form, for a real date and time within the range.
    static std::optional<std::int64_t> Parse(std::string_view text);
    // The day a time falls on.
    static std::int64_t Day(std::int64_t seconds);
    // "YYYY-MM-DD" of a day.
    static std::string FormatDay(std::int64_t day);
    // Reads exactly that form, for a real date within the range.
    static std::optional<std::int64_t> ParseDay(std::string_view text);
};

} // namespace tileback
