// SPDX-License-Identifier: MIT
#include "rules/ScoreRules.h"

#include <cmath>

namespace tileback {

float ScoreRules::PatternBonus(int chain, int backNum) {
    // backNum^1.5 as n * sqrt(n): square roots and products are rounded the
    // same by every build, std::pow only as well as each math library makes
    // it. In double, then rounded to float once, it is the float nearest
    // n^1.5 for every playable n, as a correct pow gives it.
    const double n = backNum;
    return static_cast<float>(chain) * static_cast<float>(n * std::sqrt(n));
}

int ScoreRules::WholeScore(float score) {
    // nearbyint rounds in the default mode: to nearest, ties to even.
    return static_cast<int>(std::nearbyint(score));
}

int ScoreRules::MaxScore(GameSettings settings, double seconds) {
    const int chain = settings.chain;
    const long long touches = static_cast<long long>(seconds * kMaxTouchesPerSecond);
    if (chain < 2 || touches <= 0) {
        return 0;
    }
    const double n = settings.backNum;
    const long long patterns = (touches - 1) / (chain - 1);
    const double best = 3.0 * n * static_cast<double>(touches) +
                        static_cast<double>(patterns) *
                            (n + static_cast<double>(PatternBonus(chain, settings.backNum)));
    // At most four additions a touch and one a pattern, each off by at most
    // 2^-24 of a sum that never passes `best`.
    const double additions = 4.0 * static_cast<double>(touches) + static_cast<double>(patterns);
    const double rounding = additions * best * std::ldexp(1.0, -24);
    return static_cast<int>(std::ceil(best + rounding)) + 1;
}

} // namespace tileback
