/*
 * Tallies answered requests in relaxed atomic counters and writes them out as Prometheus text.
 * Request adds to a count by endpoint and status, to one duration bucket and to a running sum of
 * microseconds; Text later loads those counters one at a time. Counting may go on meanwhile, so a
 * page is not a snapshot of one instant. The render count and open connections are not kept here
 * but passed in by the caller.
 */
#include "server/Metrics.h"

#include <algorithm>
#include <cstdio>

namespace tileback::server {

void Metrics::Request(std::string_view endpoint, int status,
                      std::chrono::steady_clock::duration took) {
    // An endpoint not found takes the last entry, so "other" must stay at the end of kEndpoints.
    const auto known = std::find(kEndpoints.begin(), kEndpoints.end(), endpoint);
    const std::size_t e =
        static_cast<std::size_t>((known == kEndpoints.end() ? kEndpoints.end() - 1 : known) -
                                 kEndpoints.begin());
    // Only statuses 100 to 599 have a slot. Another status is left out of this table, yet its
    // duration is still counted below.
    if (status >= kFirstStatus && status < kFirstStatus + kStatuses) {
        requests_[e][static_cast<std::size_t>(status - kFirstStatus)].fetch_add(
            1, std::memory_order_relaxed);
    }
    const double seconds = std::chrono::duration<double>(took).count();
    // Finds the first bound not less than the time, so a time equal to a bound belongs to it, as
    // `le` requires. 0.003 s gives index 3 (bound 0.005); above 10 s the index is 14, the extra
    // slot.
    const auto bucket = std::lower_bound(kBuckets.begin(), kBuckets.end(), seconds);
    buckets_[static_cast<std::size_t>(bucket - kBuckets.begin())].fetch_add(
        1, std::memory_order_relaxed);
    micros_.fetch_add(
        static_cast<std::uint64_t>(
            std::chrono::duration_cast<std::chrono::microseconds>(took).count()),
        std::memory_order_relaxed);
}

std::string Metrics::Text(std::uint64_t renders, std::size_t openConnections) const {
    std::string out;
    char line[256];
    out += "# HELP tileback_ranking_requests_total Requests answered, by endpoint and status.\n"
           "# TYPE tileback_ranking_requests_total counter\n";
    for (std::size_t e = 0; e < kEndpoints.size(); ++e) {
        for (std::size_t s = 0; s < static_cast<std::size_t>(kStatuses); ++s) {
            const std::uint64_t n = requests_[e][s].load(std::memory_order_relaxed);
            // Leaves out pairs never seen, which keeps the text short: the table has 12 × 500
            // slots.
            if (n > 0) {
                std::snprintf(line, sizeof(line),
                              "tileback_ranking_requests_total{endpoint=\"%.*s\",status=\"%zu\"} "
                              "%llu\n",
                              static_cast<int>(kEndpoints[e].size()), kEndpoints[e].data(),
                              s + kFirstStatus, static_cast<unsigned long long>(n));
                out += line;
            }
        }
    }
    out += "# HELP tileback_ranking_request_duration_seconds Time from a request's first byte "
           "to its answer.\n"
           "# TYPE tileback_ranking_request_duration_seconds histogram\n";
    // Each slot holds its own requests only, while Prometheus wants every bucket to include the
    // smaller ones: slots 2, 3, 1 are written as 2, 5, 6.
    std::uint64_t cumulative = 0;
    for (std::size_t b = 0; b <= kBuckets.size(); ++b) {
        cumulative += buckets_[b].load(std::memory_order_relaxed);
        if (b < kBuckets.size()) {
            std::snprintf(line, sizeof(line),
                          "tileback_ranking_request_duration_seconds_bucket{le=\"%g\"} %llu\n",
                          kBuckets[b], static_cast<unsigned long long>(cumulative));
        } else {
            std::snprintf(line, sizeof(line),
                          "tileback_ranking_request_duration_seconds_bucket{le=\"+Inf\"} %llu\n",
                          static_cast<unsigned long long>(cumulative));
        }
        out += line;
    }
    // The count reuses the running total, so it equals the +Inf bucket even if requests are
    // counted meanwhile.
    std::snprintf(line, sizeof(line),
                  "tileback_ranking_request_duration_seconds_sum %.6f\n"
                  "tileback_ranking_request_duration_seconds_count %llu\n",
                  static_cast<double>(micros_.load(std::memory_order_relaxed)) / 1e6,
                  static_cast<unsigned long long>(cumulative));
    out += line;
    // The name is written three times into the 256 bytes of `line`; snprintf would cut a longer
    // text short, losing its end.
    const auto counter = [&](const char* name, const char* help, std::uint64_t value) {
        std::snprintf(line, sizeof(line), "# HELP %s %s\n# TYPE %s counter\n%s %llu\n", name,
                      help, name, name, static_cast<unsigned long long>(value));
        out += line;
    };
    counter("tileback_ranking_rate_limited_total", "Requests refused by the rate limit (429).",
            rateLimited_.load(std::memory_order_relaxed));
    counter("tileback_ranking_database_errors_total",
            "Requests the database failed (answered 503).",
            databaseErrors_.load(std::memory_order_relaxed));
    counter("tileback_ranking_cache_rebuilds_total", "Times the cached ranking was rendered again.",
            renders);
    std::snprintf(line, sizeof(line),
                  "# HELP tileback_ranking_open_connections Client connections open now.\n"
                  "# TYPE tileback_ranking_open_connections gauge\n"
                  "tileback_ranking_open_connections %zu\n",
                  openConnections);
    out += line;
    return out;
}

} // namespace tileback::server
