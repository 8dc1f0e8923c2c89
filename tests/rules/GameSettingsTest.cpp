// SPDX-License-Identifier: MIT
#include "rules/GameSettings.h"
#include "rules/ScoreRules.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tileback {
namespace {

TEST(GameSettings, ParseTakesOnlyDecimalDigitsWithinTheRange) {
    const struct {
        const char* text;
        std::optional<int> value;
    } cases[] = {
        {"4", 4},
        {"6", 6},
        {"3", std::nullopt},
        {"7", std::nullopt},
        {"", std::nullopt},
        {"-5", std::nullopt},
        {"+5", std::nullopt},
        {" 5", std::nullopt},
        {"5 ", std::nullopt},
        {"05", 5},
        {"000000004", 4},
        {"0000000004", std::nullopt},
        {"99999999999", std::nullopt},
        {"5.0", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GameSettings::Parse(c.text, GameSettings::kChainChoices), c.value) << c.text;
    }
}

TEST(GameSettings, CheckNamesTheKeyAndItsPlayableRange) {
    EXPECT_EQ(GameSettings::Check("Chain", "20"), "");
    EXPECT_EQ(GameSettings::Check("Chain", "21"), "Chain must be a whole number from 3 to 20");
    EXPECT_EQ(GameSettings::Check("BackNum", "0"), "BackNum must be a whole number from 1 to 10");
    EXPECT_EQ(GameSettings::Check("Score", "anything"), "");
}

TEST(GameSettings, ChainAndNRoundTripsOnlyTheMenuChoices) {
    EXPECT_EQ((GameSettings{5, 3}.ChainAndN()), "5-3");
    EXPECT_EQ(GameSettings::ParseMenuChainAndN("5-3"), (GameSettings{5, 3}));
    for (const char* bad : {"3-2", "4-5", "4-", "-2", "4", "4-2-1", "4--2", "x-2", ""}) {
        EXPECT_EQ(GameSettings::ParseMenuChainAndN(bad), std::nullopt) << bad;
    }
}

// The score of the fastest perfect game, added up in float in the order the
// judging adds it. With `chained`, every pattern begins on the tile that
// closed the one before, so each closing touch also opens the next pattern.
float FastestPerfectScore(int chain, int n, bool chained) {
    const int touches =
        static_cast<int>(ScoreRules::kGameSeconds * ScoreRules::kMaxTouchesPerSecond);
    const float gain = ScoreRules::CorrectTouchGain(n);
    float score = 0.0f;
    int traced = 0; // tiles of the front pattern already counted
    for (int t = 0; t < touches; ++t) {
        if (traced + 1 < chain) {
            score = score + gain + gain + gain;
            ++traced;
            continue;
        }
        score = score + gain;
        score = score + ScoreRules::PatternBonus(chain, n);
        traced = 0;
        if (chained) {
            score = score + gain + gain + gain;
            traced = 1;
        }
    }
    return score;
}

TEST(ScoreRules, TheFastestPerfectGameStaysWithinTheBound) {
    // The bound must hold both games and be tight for the chained one, the
    // highest a game can score.
    for (int chain = 4; chain <= 6; ++chain) {
        for (int n = 2; n <= 4; ++n) {
            const int bound = ScoreRules::MaxScore({chain, n});
            const int plain = ScoreRules::WholeScore(FastestPerfectScore(chain, n, false));
            const int chained = ScoreRules::WholeScore(FastestPerfectScore(chain, n, true));
            EXPECT_GT(chained, plain) << chain << "-" << n;
            EXPECT_GE(bound, chained) << chain << "-" << n;
            EXPECT_LT(bound - chained, 50) << chain << "-" << n;
        }
    }
    EXPECT_EQ(ScoreRules::WholeScore(2.5f), 2);
    EXPECT_EQ(ScoreRules::WholeScore(3.5f), 4);
    EXPECT_NEAR(ScoreRules::PatternBonus(4, 2), 11.3137f, 1e-4f);
}

} // namespace
} // namespace tileback
