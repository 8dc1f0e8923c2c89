#include "records/ScoreRules.h"

#include <cmath>

namespace tileback {

float ScoreRules::PatternBonus(int chain, int backNum) {
    return static_cast<float>(chain) * std::pow(static_cast<float>(backNum), 1.5f);
}

int ScoreRules::WholeScore(float score) {
    // nearbyint rounds in the default mode: to nearest, ties to even.
    return static_cast<int>(std::nearbyint(score));
}

int ScoreRules::MaxScore(GameSettings settings, double seconds) {
    const int chain = settings.chain;
    const long long touches = static_cast<long long>(seconds * kMaxTouchesPerSecond);
    if (chain <= 0 || touches <= 0) {
        return 0;
    }
    const double n = settings.backNum;
    const double perPattern = (3.0 * (chain - 1) + 1.0) * n + PatternBonus(chain, settings.backNum);
    const long long patterns = touches / chain;
    const long long rest = touches % chain;
    // Each leftover touch of an unfinished pattern counts three times.
    const double best =
        static_cast<double>(patterns) * perPattern + static_cast<double>(rest) * 3.0 * n;
    // Float sums of the game round differently from these: one point of room.
    return static_cast<int>(std::ceil(best)) + 1;
}

} // namespace tileback
