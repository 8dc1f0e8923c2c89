// SPDX-License-Identifier: MIT
// The week the weekly bests are counted in, and the clock they are kept by.
#include "server/RankingStore.h"

#include <chrono>

namespace tileback::server {

namespace {

// 1970-01-01 was a Thursday: the first Monday 00:00 UTC came four days later.
constexpr std::int64_t kFirstMonday = 4 * 86400;
constexpr std::int64_t kWeek = 7 * 86400;

} // namespace

std::int64_t RankingStore::WeekStart(std::int64_t unixSeconds) {
    std::int64_t into = (unixSeconds - kFirstMonday) % kWeek;
    if (into < 0) {
        into += kWeek;
    }
    return unixSeconds - into;
}

std::int64_t RankingStore::Now() const {
    if (clock_) {
        return clock_();
    }
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

} // namespace tileback::server
