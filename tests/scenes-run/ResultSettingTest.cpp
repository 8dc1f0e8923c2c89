// The result screen beside the device's best shows the best at the setting
// just played (from the round history), says which best a round raised, and
// after three strong rounds at one setting offers the next one: one tap
// takes it, and nothing changes the settings without it.
#include "GameRun.h"

#include "platform/ui/Text.h"
#include "records/LocalData.h"
#include "records/LocalStorage.h"
#include "records/RoundHistory.h"
#include "scenes/ResultSceneUI.h"

#include <gtest/gtest.h>

namespace tileback::testing {
namespace {

// Midnight UTC on 1 May 2024, in seconds since 1970.
constexpr std::int64_t kMay1 = 1714521600;

// A past round with 50 accepted, none wrong and 10 paths. By default all 10 paths are clean, which
// the suggestion counts as strong; a lower value makes a weaker round, down to 0 of 10.
HistoryRound Earlier(int chain, int backNum, int score, int clean = 10) {
    return HistoryRound{.when = kMay1, .chain = chain, .backNum = backNum, .score = score,
                        .accepted = 50, .wrong = 0, .paths = 10, .clean = clean};
}

// Seeds a data directory as earlier runs would have left it.
void Seed(const std::string& dir, const std::vector<HistoryRound>& rounds, int best) {
    // The rounds go in through RoundHistory itself, in list order, so the run that follows reads a
    // file written in the game's own format.
    RoundHistory history(dir + "/" + RoundHistory::kFileName);
    for (const HistoryRound& r : rounds) {
        history.Add(r);
    }
    // A best of 0 means a device without one, and then no best is stored at all. Otherwise a
    // short-lived engine is pointed at the directory first, because the raise has to land there.
    if (best > 0) {
        platform::Engine earlier;
        LocalStorage::SetDataDirectory(earlier, dir);
        LocalData::RaiseBestScore(earlier, std::to_string(best));
    }
}

// A short perfect round at 5 tiles, 3 back, to its result screen.
std::unique_ptr<GameRun> PlayToResult(const std::string& dir) {
    // The settings, time limit, seed and player skill are fixed so that each call plays the same
    // round to the same score. The cases below are built on that score, so changing a value here
    // changes it for all of them.
    auto run = std::make_unique<GameRun>(GameRun::Settings{
        .sets = {{"Chain", "5"}, {"BackNum", "3"}},
        .timeLimit = 6.0,
        .seed = 11,
        .autoplay = 1.0f,
        .dataDir = dir});
    // An EXPECT and not an ASSERT, because a failing ASSERT returns without a value and does not
    // compile in a function that returns one.
    EXPECT_TRUE(run->RunUntil(
        [&] { return run->Engine().scenes.Current()->Name() == "Result"; }, 40.0));
    run->Frames(1);
    return run;
}

// Plays the round once in an empty directory to learn its score, so the expected texts need no
// hard-coded number.
int ScoreOfTheRound() {
    platform::testing::TempDirectory dir("tileback-setting");
    auto run = PlayToResult(dir.Path().string());
    return std::stoi(*Storage::Get(run->Engine(), "Score"));
}

TEST(ResultSettingBest, ShowsTheBestAtTheSettingPlayedAndWhichBestWasRaised) {
    const int s = ScoreOfTheRound();
    ASSERT_GT(s, 0);
    struct Case {
        const char* what;
        std::vector<HistoryRound> history;
        int storedBest;
        std::string bestShown, settingBestShown;
        bool badge;
        std::string badgeSays;
    };
    // Each case places the round's score s against two bests. In the second, s beats s - 1 at 5
    // tiles, 3 back, while the stored 99999 stands. In the third, s + 1000 is the best at the
    // setting; the higher s + 5000 was played 4 back and must not be shown.
    const std::vector<Case> cases = {
        {"a first round", {}, 0, "Best: " + std::to_string(s),
         "Best at this setting: " + std::to_string(s), true, "New best overall!"},
        {"the setting's best raised, not the device's",
         {Earlier(5, 3, s - 1), Earlier(4, 2, 99999)}, 99999, "Best: 99999",
         "Best at this setting: " + std::to_string(s), true, "New best at this setting!"},
        {"below the setting's best",
         {Earlier(5, 3, s + 1000), Earlier(5, 4, s + 5000)}, 99999, "Best: 99999",
         "Best at this setting: " + std::to_string(s + 1000), false, ""},
        {"a tie is no new best", {Earlier(5, 3, s)}, s, "Best: " + std::to_string(s),
         "Best at this setting: " + std::to_string(s), false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::testing::TempDirectory dir("tileback-setting");
        Seed(dir.Path().string(), c.history, c.storedBest);
        auto run = PlayToResult(dir.Path().string());
        auto* ui = run->Engine().scenes.FindObjectOfType<ResultSceneUI>();
        ASSERT_NE(ui, nullptr);
        // Guards the premise of the table: the round scored the same with a seeded history as it
        // did in the empty directory.
        ASSERT_EQ(ui->Score(), std::to_string(s));
        // Find passes over inactive objects, so this also proves that the text is showing.
        auto* settingBest = run->Engine().scenes.Find("SettingBestText");
        ASSERT_NE(settingBest, nullptr);
        EXPECT_EQ(settingBest->GetComponent<platform::Text>()->text, c.settingBestShown);
        EXPECT_EQ(ui->bestText->text, c.bestShown);
        EXPECT_EQ(ui->newBestBadge->ActiveSelf(), c.badge);
        if (c.badge) {
            EXPECT_EQ(ui->newBestText->text, c.badgeSays);
        }
    }
}

// The played round is the third at 5 tiles, 3 back, after two seeded ones with 9 and 10 of 10
// paths clean. The round at 4 tiles, 2 back has no clean path, but it belongs to another setting
// and does not spoil the row.
TEST(ResultSuggestion, AfterThreeStrongRoundsOneTapTakesOneMoreBack) {
    platform::testing::TempDirectory dir("tileback-suggest");
    Seed(dir.Path().string(), {Earlier(4, 2, 1, 0), Earlier(5, 3, 1, 9), Earlier(5, 3, 1, 10)}, 0);
    auto run = PlayToResult(dir.Path().string());
    const HistoryRound* played = RoundHistory::Of(run->Engine()).LastAdded();
    // The next three checks make sure that the played round was itself strong; without that, a
    // missing button would say nothing about the rule.
    ASSERT_NE(played, nullptr);
    ASSERT_GT(played->paths, 0);
    ASSERT_EQ(played->clean, played->paths) << "a perfect player";

    platform::GameObject* button = run->Engine().scenes.Find("SuggestionButton");
    ASSERT_NE(button, nullptr);
    auto* ui = run->Engine().scenes.FindObjectOfType<ResultSceneUI>();
    EXPECT_EQ(ui->suggestionText->text, "Step up: 5 tiles, 4 back");
    // Offered, not taken: the settings stay as they were while the screen waits.
    run->Wait(2.0);
    EXPECT_EQ(Storage::Get(run->Engine(), "BackNum"), "3");
    EXPECT_EQ(Storage::Get(run->Engine(), "Chain"), "5");

    run->Play("0 tap SuggestionButton\n");
    ASSERT_TRUE(run->RunUntil(
        [&] { return run->Engine().scenes.Current()->Name() == "Main"; }, 2.0));
    run->Frames(1);
    EXPECT_EQ(Storage::Get(run->Engine(), "Chain"), "5");
    EXPECT_EQ(Storage::Get(run->Engine(), "BackNum"), "4");
    // The store was checked above; this checks that the new game really took its values from it.
    EXPECT_EQ(run->Score()->backNum, 4);
    EXPECT_EQ(run->Score()->chain, 5);
}

// The played round adds one to each history. One earlier round at 5 tiles, 3 back makes two, one
// short of three. Two rounds at 2 back make three strong rounds in all, but just one at the
// setting played.
TEST(ResultSuggestion, NoneWithoutThreeRoundsAtTheSetting) {
    const std::vector<std::pair<const char*, std::vector<HistoryRound>>> cases = {
        {"a first round", {}},
        {"one strong round before", {Earlier(5, 3, 1)}},
        {"strong rounds at another setting", {Earlier(5, 2, 1), Earlier(5, 2, 1)}},
    };
    for (const auto& [what, history] : cases) {
        SCOPED_TRACE(what);
        platform::testing::TempDirectory dir("tileback-suggest");
        Seed(dir.Path().string(), history, 0);
        auto run = PlayToResult(dir.Path().string());
        platform::GameObject* button = run->Engine().scenes.Find("SuggestionButton");
        EXPECT_EQ(button, nullptr) << "inactive objects are not found";
        // Asked of the scene as well, since a hidden button alone would not show that no
        // suggestion was made.
        EXPECT_FALSE(run->Engine().scenes.FindObjectOfType<ResultSceneUI>()->Suggested());
    }
}

} // namespace
} // namespace tileback::testing
