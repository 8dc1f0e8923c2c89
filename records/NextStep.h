#pragma once

#include "records/HistoryLines.h"
#include "rules/GameSettings.h"

#include <optional>

namespace tileback {

// A change of setting the result screen offers.
struct Suggestion {
    GameSettings settings;
    // Whether it is the harder step (else the easier one).
    bool harder = true;
};

// Suggests the next step from the rounds played: when the newest
// kRoundsNeeded rounds were all at one of the title menu's settings and each
// completed at least kStrongShare of its paths without a wrong touch, one
// more back (at the menu's highest back, one more tile); when each completed
// less than kWeakShare that way (a round with no path counts as none), one
// back less (at the lowest back, one tile less). Nothing beyond the menu's
// choices, and nothing else. Pure.
class NextStep {
public:
    NextStep() = delete;

    static constexpr std::size_t kRoundsNeeded = 3;
    static constexpr double kStrongShare = 0.85;
    static constexpr double kWeakShare = 0.50;

    static std::optional<Suggestion> Suggest(const HistoryContent& history);
};

} // namespace tileback
