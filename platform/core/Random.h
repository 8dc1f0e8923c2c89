#pragma once

#include <cassert>
#include <cstdint>
#include <random>

namespace platform {

// The one seedable random source of the game. Every draw (pattern directions
// and orders, autoplay choices, touch effects) goes through it, so the same
// seed and the same input give the same game.
class Random {
public:
    explicit Random(std::uint64_t seed = 1) : engine_(seed) {}

    void Seed(std::uint64_t seed) { engine_.seed(seed); }
    // A uniform integer in [lo, hi); `hi` must be greater than `lo`.
    int Range(int lo, int hi) {
        assert(lo < hi && "Random::Range needs hi greater than lo");
        return std::uniform_int_distribution<int>(lo, hi - 1)(engine_);
    }
    // A uniform float in [0, 1).
    float Value() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(engine_); }
    // 64 uniform random bits, used as sort keys for random orders.
    std::uint64_t Bits() { return engine_(); }

private:
    std::mt19937_64 engine_;
};

} // namespace platform
