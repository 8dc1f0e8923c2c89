#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tileback::server {

// What the server counts for /metrics, written out in Prometheus' text
// format: requests by endpoint and status, a histogram of how long requests
// took, requests refused by the rate limit, database errors, and how often
// the cached ranking was rendered again. Counting is lock-free, so every
// event thread counts every request without waiting for the others.
class Metrics {
public:
    // The endpoints counted one by one; every other path counts as "other".
    static constexpr std::array<std::string_view, 12> kEndpoints{
        "home/ranking.json",           "home/create_player_id.json",
        "home/regist_if_new_record.json", "home/update_player_name.json",
        "home/player_handle.json",     "home/ranking_of.json",
        "home/my_rank.json",           "home/percentile.json",
        "healthz",                     "readyz",
        "metrics",                     "other"};

    // Counts a request to `endpoint` (one of kEndpoints; anything else is
    // "other") answered `status` after `took`.
    void Request(std::string_view endpoint, int status, std::chrono::steady_clock::duration took);
    void RateLimited() { ++rateLimited_; }
    void DatabaseError() { ++databaseErrors_; }

    // The text of /metrics; `renders` and `openConnections` are read by the caller.
    std::string Text(std::uint64_t renders, std::size_t openConnections) const;

private:
    static constexpr int kFirstStatus = 100;
    static constexpr int kStatuses = 500;
    // Upper bounds of the latency histogram, in seconds.
    static constexpr std::array<double, 14> kBuckets{0.0005, 0.001, 0.0025, 0.005, 0.01,
                                                     0.025,  0.05,  0.1,    0.25,  0.5,
                                                     1.0,    2.5,   5.0,    10.0};

    std::array<std::array<std::atomic<std::uint64_t>, kStatuses>, kEndpoints.size()> requests_{};
    std::array<std::atomic<std::uint64_t>, kBuckets.size() + 1> buckets_{};
    std::atomic<std::uint64_t> micros_{0};
    std::atomic<std::uint64_t> rateLimited_{0};
    std::atomic<std::uint64_t> databaseErrors_{0};
};

} // namespace tileback::server
