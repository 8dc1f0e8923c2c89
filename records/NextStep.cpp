/*
 * Judges the newest rounds as one block, which must share one setting, and moves that setting by a
 * single step: the back number first, the tile count only once the back number is at its limit.
 */
#include "records/NextStep.h"

namespace tileback {

std::optional<Suggestion> NextStep::Suggest(const HistoryContent& history) {
    const auto& rounds = history.rounds;
    // This also keeps back() valid and the unsigned subtraction below from wrapping.
    if (rounds.size() < kRoundsNeeded) {
        return std::nullopt;
    }
    const HistoryRound& last = rounds.back();
    const GameSettings played{last.chain, last.backNum};
    if (!played.IsMenuChoice()) {
        return std::nullopt;
    }
    bool strong = true;
    bool weak = true;
    for (std::size_t i = rounds.size() - kRoundsNeeded; i < rounds.size(); ++i) {
        const HistoryRound& r = rounds[i];
        if (r.chain != played.chain || r.backNum != played.backNum) {
            return std::nullopt;
        }
        strong = strong && r.paths > 0 && r.CleanShare() >= kStrongShare;
        weak = weak && r.CleanShare() < kWeakShare;
    }
    GameSettings next = played;
    if (strong) {
        if (next.backNum < GameSettings::kBackNumChoices.max) {
            ++next.backNum;
        } else {
            ++next.chain;
        }
    } else if (weak) {
        if (next.backNum > GameSettings::kBackNumChoices.min) {
            --next.backNum;
        } else {
            --next.chain;
        }
    }
    // With shares such as 0.90, 0.70 and 0.90 neither flag holds, so next still equals played.
    if (next == played || !next.IsMenuChoice()) {
        return std::nullopt;
    }
    return Suggestion{next, strong};
}

} // namespace tileback
