// SPDX-License-Identifier: MIT
#include "platform/core/PortableMath.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace platform {

namespace {

// pi/2 in two parts: the first has 33 significant bits, so that k times it
// is exact for every whole k below 2^20; the second is the rest to double
// precision.
constexpr double kHalfPiHigh = 0x1.921fb544p+0;
constexpr double kHalfPiLow = 1.5707963267948966 - kHalfPiHigh;
constexpr double kTwoOverPi = 0.63661977236758134;

// sin and cos of r, |r| <= pi/4, by their Taylor series: the first omitted
// terms are below 2^-45 there, far finer than a float's last place.
double SinKernel(double r) {
    const double r2 = r * r;
    double sum = 1.0 / 6227020800.0; // 1/13!
    sum = sum * r2 - 1.0 / 39916800.0;
    sum = sum * r2 + 1.0 / 362880.0;
    sum = sum * r2 - 1.0 / 5040.0;
    sum = sum * r2 + 1.0 / 120.0;
    sum = sum * r2 - 1.0 / 6.0;
    return r + r * r2 * sum;
}

double CosKernel(double r) {
    const double r2 = r * r;
    double sum = 1.0 / 87178291200.0; // 1/14!
    sum = sum * r2 - 1.0 / 479001600.0;
    sum = sum * r2 + 1.0 / 3628800.0;
    sum = sum * r2 - 1.0 / 40320.0;
    sum = sum * r2 + 1.0 / 720.0;
    sum = sum * r2 - 1.0 / 24.0;
    sum = sum * r2 + 0.5;
    return 1.0 - r2 * sum;
}

// x = k * pi/2 + r with |r| <= pi/4 (nearly: k is rounded from x * 2/pi);
// returns r and sets the quadrant k mod 4.
double Reduce(double x, int& quadrant) {
    const double k = std::floor(x * kTwoOverPi + 0.5);
    const double r = (x - k * kHalfPiHigh) - k * kHalfPiLow;
    // k mod 4 from the low bits of a whole number: k itself where it fits 64
    // bits (every argument a game passes), else its remainder, which does.
    const double whole = std::fabs(k) < 4e18 ? k : std::fmod(k, 4.0);
    quadrant = static_cast<int>(static_cast<long long>(whole) & 3);
    return r;
}

} // namespace

float Sin(float x) {
    if (!std::isfinite(x)) {
        return x - x; // NaN
    }
    if (x == 0.0f) {
        return x; // keeps the sign of a zero
    }
    int quadrant = 0;
    const double r = Reduce(x, quadrant);
    const double s = quadrant == 0   ? SinKernel(r)
                     : quadrant == 1 ? CosKernel(r)
                     : quadrant == 2 ? -SinKernel(r)
                                     : -CosKernel(r);
    return static_cast<float>(s);
}

float Cos(float x) {
    if (!std::isfinite(x)) {
        return x - x;
    }
    int quadrant = 0;
    const double r = Reduce(x, quadrant);
    const double c = quadrant == 0   ? CosKernel(r)
                     : quadrant == 1 ? -SinKernel(r)
                     : quadrant == 2 ? -CosKernel(r)
                                     : SinKernel(r);
    return static_cast<float>(c);
}

float Exp2(float x) {
    if (std::isnan(x)) {
        return x;
    }
    // Beyond these the float result is 0 or infinity whatever the rounding.
    if (x < -160.0f) {
        return 0.0f;
    }
    if (x > 160.0f) {
        return HUGE_VALF;
    }
    // 2^x = 2^k * e^(f ln 2), k whole and |f| <= 1/2, f exact; the series
    // of e^y for |y| <= ln(2)/2 to its 13th term leaves less than 2^-52.
    const double k = std::floor(static_cast<double>(x) + 0.5);
    const double y = (static_cast<double>(x) - k) * 0.69314718055994531;
    // 1/12! down to 1/0!, each the correctly rounded quotient (as dividing
    // at run time would give).
    constexpr double kInverseFactorials[] = {
        1.0 / 479001600.0, 1.0 / 39916800.0, 1.0 / 3628800.0, 1.0 / 362880.0, 1.0 / 40320.0,
        1.0 / 5040.0,      1.0 / 720.0,      1.0 / 120.0,     1.0 / 24.0,     1.0 / 6.0,
        1.0 / 2.0,         1.0,              1.0};
    double sum = 1.0 / 6227020800.0; // 1/13!
    for (const double inverse : kInverseFactorials) {
        sum = sum * y + inverse;
    }
    // 2^k built from its bits (|k| <= 160, a normal double), so the scaling
    // is the exact product ldexp gives, without its call.
    const auto exponent = static_cast<std::uint64_t>(static_cast<std::int64_t>(k) + 1023);
    double scale = 0.0;
    const std::uint64_t bits = exponent << 52;
    std::memcpy(&scale, &bits, sizeof scale);
    return static_cast<float>(sum * scale);
}

} // namespace platform
