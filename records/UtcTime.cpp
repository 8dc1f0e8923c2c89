/*
 * Converts between counts of seconds or days since 1970 and fixed-width UTC text. Parse() and
 * ParseDay() check the length and then share DayOf() for the calendar part; malformed text gives
 * nothing. Format() splits a time with Day(), and FormatDay() formats the day's midnight and keeps
 * the first ten characters.
 */
#include "records/UtcTime.h"

#include <chrono>
#include <cstdio>

namespace tileback {
namespace {

using namespace std::chrono;

// The number written by `count` decimal digits at `at`, or -1.
int Digits(std::string_view text, std::size_t at, std::size_t count) {
    int n = 0;
    // Does not check the length, so callers do that first. The -1 for a non-digit then fails their
    // range checks.
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return -1;
        }
        n = n * 10 + (text[i] - '0');
    }
    return n;
}

std::optional<std::int64_t> DayOf(std::string_view text) {
    if (text.size() < 10 || text[4] != '-' || text[7] != '-') {
        return std::nullopt;
    }
    const int y = Digits(text, 0, 4);
    const int m = Digits(text, 5, 2);
    const int d = Digits(text, 8, 2);
    if (y < 2000 || m < 1 || d < 1) {
        return std::nullopt;
    }
    const year_month_day date{year{y}, month{static_cast<unsigned>(m)},
                              day{static_cast<unsigned>(d)}};
    // Turns away dates such as 2023-02-29, whose parts look valid on their own.
    if (!date.ok()) {
        return std::nullopt;
    }
    return sys_days{date}.time_since_epoch().count();
}

} // namespace

std::string UtcTime::Format(std::int64_t seconds) {
    const std::int64_t d = Day(seconds);
    // Stays within 0 to 86399 even before 1970, because Day() rounds down.
    const std::int64_t s = seconds - d * kSecondsADay;
    const year_month_day date{sys_days{days{d}}};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(s / 3600), static_cast<int>(s / 60 % 60),
                  static_cast<int>(s % 60));
    return text;
}

std::optional<std::int64_t> UtcTime::Parse(std::string_view text) {
    if (text.size() != 20 || text[10] != 'T' || text[13] != ':' || text[16] != ':' ||
        text[19] != 'Z') {
        return std::nullopt;
    }
    const std::optional<std::int64_t> d = DayOf(text.substr(0, 10));
    const int h = Digits(text, 11, 2);
    const int m = Digits(text, 14, 2);
    const int s = Digits(text, 17, 2);
    if (!d || h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59) {
        return std::nullopt;
    }
    return *d * kSecondsADay + h * 3600 + m * 60 + s;
}

std::int64_t UtcTime::Day(std::int64_t seconds) {
    // Plain division rounds toward zero and would put -1 on day 0; here it gives -(86400 / 86400)
    // = -1, and -86401 gives -2.
    return seconds >= 0 ? seconds / kSecondsADay : -((-seconds + kSecondsADay - 1) / kSecondsADay);
}

std::string UtcTime::FormatDay(std::int64_t d) {
    return Format(d * kSecondsADay).substr(0, 10);
}

std::optional<std::int64_t> UtcTime::ParseDay(std::string_view text) {
    if (text.size() != 10) {
        return std::nullopt;
    }
    return DayOf(text);
}

} // namespace tileback
