// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tileback::server {

// Requests a second allowed to one client address, as token buckets: each
// client's bucket holds up to `burst` tokens, refills at `rate` tokens a
// second, and each request takes one. A client idle for a while may so send
// `burst` requests at once, and `rate` a second after that. The buckets are
// bounded in number: when the table is full, buckets that have refilled
// (clients idle long enough to be forgotten) are dropped, and clients that
// still find no room share one bucket. Safe to call from any thread.
class RateLimiter {
public:
    using Clock = std::chrono::steady_clock;

    // A `rate` of 0 turns the limit off.
    RateLimiter(double rate, double burst, std::size_t maxClients = 100000);

    // Takes a token for `client`: 0 when the request may go ahead, else the
    // whole seconds (at least 1) until the bucket holds a token again.
    int Take(std::string_view client, Clock::time_point now);

    bool Enabled() const { return rate_ > 0.0; }
    double Rate() const { return rate_; }
    double Burst() const { return burst_; }
    // Buckets now kept, for tests of the bound.
    std::size_t Clients() const;

private:
    struct Bucket {
        double tokens = 0.0;
        Clock::time_point last;
    };
    struct Shard {
        mutable std::mutex mutex;
        std::unordered_map<std::string, Bucket> buckets;
        Bucket overflow;
        bool overflowUsed = false;
        Clock::time_point lastSweep;
        bool swept = false;
    };
    static constexpr std::size_t kShards = 16;

    int TakeFrom(Bucket& bucket, bool fresh, Clock::time_point now) const;
    void DropRefilled(Shard& shard, Clock::time_point now) const;

    double rate_;
    double burst_;
    std::size_t maxPerShard_;
    std::array<Shard, kShards> shards_;
};

} // namespace tileback::server
