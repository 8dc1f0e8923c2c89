#pragma once

#include <cstdint>

namespace tileback {

// The rounds of one UTC day at one setting, summed up: what the history
// keeps of its oldest rounds once it holds more than it may. Enough for the
// bests, averages, accuracy, hints and days played of the statistics.
struct HistoryDay {
    std::int64_t day = 0;
    int chain = 4;
    int backNum = 2;
    std::int64_t rounds = 0;
    int best = 0;
    std::int64_t scoreSum = 0;
    std::int64_t accepted = 0;
    std::int64_t wrong = 0;
    std::int64_t hints = 0;
    std::int64_t paths = 0;
    std::int64_t clean = 0;
};

} // namespace tileback
