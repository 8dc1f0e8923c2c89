// SPDX-License-Identifier: MIT
#include "server/RateLimiter.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace tileback::server {

// Keeps a token bucket per client in one of several shards, each under its own mutex. Take picks
// the shard by hash, finds or makes the bucket, and lets TakeFrom refill and charge it. A full
// shard is swept by DropRefilled first, and a client that still finds no room draws on the shard's
// overflow bucket. TakeFrom and DropRefilled lock nothing themselves, so the caller must hold the
// shard's mutex.
RateLimiter::RateLimiter(double rate, double burst, std::size_t maxClients)
    : rate_(std::max(rate, 0.0)), burst_(std::max(burst, 1.0)),
      maxPerShard_(std::max<std::size_t>(maxClients / kShards, 1)) {}

int RateLimiter::TakeFrom(Bucket& bucket, bool fresh, Clock::time_point now) const {
    if (fresh) {
        bucket.tokens = burst_;
    } else {
        const double elapsed = std::chrono::duration<double>(now - bucket.last).count();
        // With rate 2, burst 5 and 1 token left, 1.5 seconds give min(5, 1 + 3) = 4. A time before
        // the last one adds nothing.
        bucket.tokens = std::min(burst_, bucket.tokens + std::max(elapsed, 0.0) * rate_);
    }
    bucket.last = now;
    if (bucket.tokens >= 1.0) {
        bucket.tokens -= 1.0;
        return 0;
    }
    // Take returns early at rate 0, so this never divides by zero. With 0.25 tokens at rate 0.5,
    // the wait of 1.5 seconds is answered as 2.
    const double wait = (1.0 - bucket.tokens) / rate_;
    return std::max(1, static_cast<int>(std::ceil(wait)));
}

void RateLimiter::DropRefilled(Shard& shard, Clock::time_point now) const {
    // A full table is swept at most once a second, so a crowd of new clients
    // does not sweep it on every request.
    if (shard.swept && now - shard.lastSweep < std::chrono::seconds(1)) {
        return;
    }
    shard.swept = true;
    shard.lastSweep = now;
    for (auto it = shard.buckets.begin(); it != shard.buckets.end();) {
        const double idle = std::chrono::duration<double>(now - it->second.last).count();
        // Such a bucket would be full at its next request, just as a new one starts, so dropping
        // it gives the client nothing extra.
        if (it->second.tokens + idle * rate_ >= burst_) {
            it = shard.buckets.erase(it);
        } else {
            ++it;
        }
    }
}

int RateLimiter::Take(std::string_view client, Clock::time_point now) {
    if (!Enabled()) {
        return 0;
    }
    Shard& shard = shards_[std::hash<std::string_view>{}(client) % kShards];
    std::lock_guard lock(shard.mutex);
    std::string key(client);
    auto it = shard.buckets.find(key);
    if (it != shard.buckets.end()) {
        return TakeFrom(it->second, false, now);
    }
    if (shard.buckets.size() >= maxPerShard_) {
        DropRefilled(shard, now);
    }
    if (shard.buckets.size() >= maxPerShard_) {
        const bool fresh = !shard.overflowUsed;
        shard.overflowUsed = true;
        return TakeFrom(shard.overflow, fresh, now);
    }
    auto [inserted, unused] = shard.buckets.emplace(std::move(key), Bucket{});
    return TakeFrom(inserted->second, true, now);
}

std::size_t RateLimiter::Clients() const {
    std::size_t count = 0;
    for (const Shard& shard : shards_) {
        std::lock_guard lock(shard.mutex);
        count += shard.buckets.size();
    }
    return count;
}

} // namespace tileback::server
