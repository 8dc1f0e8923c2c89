/*
 * Pins down how a chain length and back number pass to and from text, then holds the score ceiling
 * against a simulated game. The reading tests go from a single number, to a key with its range, to
 * the joined menu form. The scoring test adds up its own total from the per-touch functions and
 * compares it with the ceiling.
 */
#include "records/GameSettings.h"
#include "records/ScoreRules.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tileback {
namespace {

TEST(GameSettings, ParseTakesOnlyDecimalDigitsWithinTheRange) {
    // A leading zero is accepted, but signs, spaces and a decimal point are not. The eleven-digit
    // text exceeds a 32-bit int and must come back empty, not wrapped.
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
        {"99999999999", std::nullopt},
        {"5.0", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GameSettings::Parse(c.text, GameSettings::kChainChoices), c.value) << c.text;
    }
}

TEST(GameSettings, CheckNamesTheKeyAndItsPlayableRange) {
    // An empty result means accepted. Chain 20 passes here, while the menu choices above already
    // refuse 7.
    EXPECT_EQ(GameSettings::Check("Chain", "20"), "");
    EXPECT_EQ(GameSettings::Check("Chain", "21"), "Chain must be a whole number from 3 to 20");
    EXPECT_EQ(GameSettings::Check("BackNum", "0"), "BackNum must be a whole number from 1 to 10");
    EXPECT_EQ(GameSettings::Check("Score", "anything"), "");
}

TEST(GameSettings, ChainAndNRoundTripsOnlyTheMenuChoices) {
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ((GameSettings{5, 3}.ChainAndN()), "5-3");
    EXPECT_EQ(GameSettings::ParseMenuChainAndN("5-3"), (GameSettings{5, 3}));
    for (const char* bad : {"3-2", "4-5", "4-", "-2", "4", "4-2-1", "4--2", "x-2", ""}) {
        EXPECT_EQ(GameSettings::ParseMenuChainAndN(bad), std::nullopt) << bad;
    }
}

TEST(ScoreRules, APerfectGameAtTheFastestPaceStaysWithinTheBound) {
    // Play the fastest perfect game in float as the score manager does; the
    // bound must hold it, and not be loose by more than a pattern.
    for (int chain = 4; chain <= 6; ++chain) {
        for (int n = 2; n <= 4; ++n) {
            const int touches =
                static_cast<int>(ScoreRules::kGameSeconds * ScoreRules::kMaxTouchesPerSecond);
            float score = 0.0f;
            for (int t = 1; t <= touches; ++t) {
                const bool closing = t % chain == 0;
                // With chain 4, touches 1 to 3 add three gains each, and touch 4 adds one gain
                // plus the bonus.
                for (int k = 0; k < (closing ? 1 : 3); ++k) {
                    score = score + ScoreRules::CorrectTouchGain(n);
                }
                if (closing) {
                    score = score + ScoreRules::PatternBonus(chain, n);
                }
            }
            const int bound = ScoreRules::MaxScore({chain, n});
            EXPECT_GE(bound, ScoreRules::WholeScore(score)) << chain << "-" << n;
            EXPECT_LT(bound - ScoreRules::WholeScore(score), 50) << chain << "-" << n;
        }
    }
    // Halves go to the even neighbour, so 2.5 falls and 3.5 rises.
    EXPECT_EQ(ScoreRules::WholeScore(2.5f), 2);
    EXPECT_EQ(ScoreRules::WholeScore(3.5f), 4);
    EXPECT_NEAR(ScoreRules::PatternBonus(4, 2), 11.3137f, 1e-4f);
}

} // namespace
} // namespace tileback
