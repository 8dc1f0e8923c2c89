// SPDX-License-Identifier: MIT
#pragma once

#include <cassert>
#include <cstdint>
#include <random>

namespace platform {

// The one seedable random source of the game. Every draw (pattern directions
// and orders, autoplay choices, touch effects) goes through it, so the same
// seed and the same input give the same game.
//
// The same game on every build, too: the engine is std::mt19937_64, whose
// output sequence the C++ standard fixes, and every range is computed here
// from its 64-bit outputs. The standard library's distributions are not used,
// because their algorithms are left to each library (libstdc++ and the
// browser build's libc++ turn the same outputs into different numbers).
//
// - Integers below a bound s (Below, and Range on top of it) use Lemire's
//   multiply-and-reject ("nearly divisionless") method: the 128-bit product
//   x * s of an output x splits into a high word in [0, s) and a low word.
//   Each high word h is produced by exactly floor(2^64 / s) or that plus one
//   of the 2^64 outputs; the outputs whose low word is below 2^64 mod s are
//   the surplus, and drawing again when one comes up leaves every h with
//   exactly floor(2^64 / s) outputs, so the result is exactly uniform. The
//   remainder 2^64 mod s, the one division, is only computed when the low
//   word is below s, which for the small bounds of the game almost never is.
// - A real in [0, 1) takes the top 24 bits of one output for a float, the top
//   53 for a double (the width of each type's significand), scaled by 2^-24
//   or 2^-53: every value is a multiple of that step, exactly representable,
//   and each of the 2^24 or 2^53 is equally likely.
//
// One call consumes one output, except that Below and Range consume another
// for each rejected draw.
class Random {
public:
    explicit Random(std::uint64_t seed = 1) : engine_(seed) {}

    void Seed(std::uint64_t seed) { engine_.seed(seed); }

    // A uniform integer in [lo, hi); `hi` must be greater than `lo`.
    int Range(int lo, int hi) {
        assert(lo < hi && "Random::Range needs hi greater than lo");
        const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo);
        return static_cast<int>(lo + static_cast<std::int64_t>(Below(span)));
    }

    // A uniform integer in [0, bound); `bound` must not be 0.
    std::uint64_t Below(std::uint64_t bound) {
        assert(bound != 0 && "Random::Below needs a bound above 0");
        Product p = Multiply(engine_(), bound);
        if (p.low < bound) {
            // 2^64 mod bound, computed in 64 bits as (2^64 - bound) mod bound.
            const std::uint64_t surplus = (0 - bound) % bound;
            while (p.low < surplus) {
                p = Multiply(engine_(), bound);
            }
        }
        return p.high;
    }

    // A uniform float in [0, 1), a multiple of 2^-24.
    float Value() { return static_cast<float>(engine_() >> 40) * 0x1.0p-24f; }

    // A uniform double in [0, 1), a multiple of 2^-53.
    double DoubleValue() { return static_cast<double>(engine_() >> 11) * 0x1.0p-53; }

    // 64 uniform random bits, used as sort keys for random orders.
    std::uint64_t Bits() { return engine_(); }

private:
    struct Product {
        std::uint64_t high;
        std::uint64_t low;
    };

    // The full 128-bit product of a and b, from 32-bit halves so that every
    // compiler computes it the same way without a 128-bit integer type.
    static Product Multiply(std::uint64_t a, std::uint64_t b) {
        constexpr std::uint64_t kHalf = 0xFFFFFFFFu;
        const std::uint64_t aLow = a & kHalf;
        const std::uint64_t aHigh = a >> 32;
        const std::uint64_t bLow = b & kHalf;
        const std::uint64_t bHigh = b >> 32;
        const std::uint64_t lowLow = aLow * bLow;
        const std::uint64_t highLow = aHigh * bLow;
        const std::uint64_t lowHigh = aLow * bHigh;
        const std::uint64_t highHigh = aHigh * bHigh;
        // The middle column: none of these sums can carry out of 64 bits.
        const std::uint64_t middle = (lowLow >> 32) + (highLow & kHalf) + (lowHigh & kHalf);
        return {highHigh + (highLow >> 32) + (lowHigh >> 32) + (middle >> 32),
                (middle << 32) | (lowLow & kHalf)};
    }

    std::mt19937_64 engine_;
};

} // namespace platform
