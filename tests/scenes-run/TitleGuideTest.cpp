// SPDX-License-Identifier: MIT
// The title's way into the guided round, and the rule its line and footnote
// say, on the real scene data.
#include "GameRun.h"

#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "records/FirstLaunch.h"
#include "records/RoundHistory.h"
#include "scenes/HowToPlayGuide.h"
#include "scenes/HowToPlayOffer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace tileback::testing {
namespace {

namespace fs = std::filesystem;

// The name is read afresh at each call, so a RunUntil condition that calls this sees a scene
// change in the frame it happens.
std::string Current(GameRun& run) {
    return run.Engine().scenes.Current()->Name();
}

// What the data directory holds before the game starts.
struct DataCase {
    // Ends up as the last part of the test's name, so it has to be unique in the suite and hold
    // only letters, digits and underscores.
    const char* name;
    // Fills the directory it is given; the test calls it before the game is constructed.
    std::function<void(const fs::path&)> make;
    // Besides being the expected answer of Offered(), this picks which look and movement the test
    // demands of the button.
    bool offered;
};

class TitleGuideOffer : public ::testing::TestWithParam<DataCase> {};

TEST_P(TitleGuideOffer, TheButtonIsAlwaysThereAndOfferedOnlyOnANewDevice) {
    platform::testing::TempDirectory dir("tileback-offer");
    // The files have to be in place before the GameRun below is constructed, since each case is
    // about what a starting game finds. The directory is declared ahead of the run and so outlives
    // it.
    GetParam().make(dir.Path());
    GameRun run({.scene = "Title", .dataDir = dir.Path().string()});
    run.Wait(0.5);
    auto* offer = run.Engine().scenes.FindObjectOfType<HowToPlayOffer>();
    ASSERT_NE(offer, nullptr);
    platform::GameObject* button = run.Engine().scenes.Find("HowToPlayButton");
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->ActiveInHierarchy());
    EXPECT_EQ(offer->Offered(), GetParam().offered);
    const platform::Color color = button->GetComponent<platform::Image>()->color;
    const float width = button->GetComponent<platform::RectTransform>()->sizeDelta.x;
    // The scale over a breath: it swells only when offered.
    float least = 10.0f, most = 0.0f;
    // The starting values 10 and 0 lie outside any expected scale, so the first frame replaces
    // both. A button that stays at 1 ends with least and most both at 1.
    for (int i = 0; i < 100; ++i) {
        run.Frames(1);
        least = std::min(least, button->transform.localScale.x);
        most = std::max(most, button->transform.localScale.x);
    }
    if (GetParam().offered) {
        EXPECT_EQ(color.r, offer->offerColor.r);
        EXPECT_EQ(color.g, offer->offerColor.g);
        EXPECT_EQ(width, offer->offerSize.x);
        // Half the full swell is enough: the hundred sampled frames need not hit the exact top and
        // bottom of the breath.
        EXPECT_GT(most - least, HowToPlayOffer::kBreathScale * 0.5f);
    } else {
        EXPECT_NE(color.r, offer->offerColor.r) << "the quiet look of the other buttons";
        EXPECT_LT(width, offer->offerSize.x);
        // Together with the next check this pins the scale to exactly 1 in every sampled frame,
        // not merely at the end.
        EXPECT_EQ(most, 1.0f);
        EXPECT_EQ(least, 1.0f);
    }
    // Offered or not, one tap leads to the guide.
    run.Play("0 tap HowToPlayButton\n");
    ASSERT_TRUE(run.RunUntil([&] { return Current(run) == "HowToPlay"; }, 2.0));
}

// Binary mode keeps line ends and byte order marks as given on every platform. The temporary
// stream closes at the end of the statement, so the file is complete on return. The parent
// directory must exist already, as a file stream creates none.
void Write(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

// Two things withdraw the offer: an entry of any kind under the mark's name, even a directory, or
// a round in the history. A history file without rounds, or a best score alone, leaves it
// standing.
INSTANTIATE_TEST_SUITE_P(
    DataDirectories, TitleGuideOffer,
    ::testing::Values(
        DataCase{"Empty", [](const fs::path&) {}, true},
        DataCase{"GuideSeen",
                 [](const fs::path& d) { Write(d / FirstLaunch::kGuideSeenName, "x\n"); }, false},
        DataCase{"GuideSeenIsADirectory",
                 [](const fs::path& d) { fs::create_directory(d / FirstLaunch::kGuideSeenName); },
                 false},
        DataCase{"ARoundInTheHistory",
                 [](const fs::path& d) {
                     // The raw string takes its backslashes and quotes literally, so the newline
                     // that ends the record comes from an ordinary literal joined to it.
                     Write(d / RoundHistory::kFileName,
                           R"({"when":"2024-05-01T12:34:56Z","chain":4,"backNum":2,"score":31})"
                           "\n");
                 },
                 false},
        DataCase{"AnEmptyHistory",
                 [](const fs::path& d) { Write(d / RoundHistory::kFileName, ""); }, true},
        DataCase{"OnlyABestScore",
                 [](const fs::path& d) {
                     // Write makes no directories, so this one has to come first.
                     fs::create_directory(d / "storage");
                     // The storage file opens with the UTF-8 byte order mark, then the JSON. The
                     // last hex escape ends at the brace, which is no hex digit.
                     Write(d / "storage" / "data", "\xEF\xBB\xBF{\"bestScore\":\"120\"}");
                 },
                 true}),
    [](const auto& param) { return std::string(param.param.name); });

// Two runs share one directory, and the inner block destroys the first before the second starts,
// so what the second knows of the guide can only come from the files.
TEST(TitleGuide, OpeningTheGuideOnceEndsTheOfferForGood) {
    platform::testing::TempDirectory dir("tileback-offer");
    {
        GameRun run({.scene = "Title", .dataDir = dir.Path().string()});
        run.Wait(0.5);
        ASSERT_TRUE(run.Engine().scenes.FindObjectOfType<HowToPlayOffer>()->Offered());
        run.Play("0 tap HowToPlayButton\n");
        ASSERT_TRUE(run.RunUntil([&] { return Current(run) == "HowToPlay"; }, 2.0));
        // Checked as soon as the guide is the current scene and before any of it is played:
        // opening it leaves the mark, finishing it is not needed.
        EXPECT_TRUE(fs::is_regular_file(dir.Path() / FirstLaunch::kGuideSeenName));
        run.Wait(1.0);
        run.Play("0 key Escape\n");
        ASSERT_TRUE(run.RunUntil([&] { return Current(run) == "Title"; }, 2.0));
        run.Frames(1);
        // The component is looked up again because scenes have changed since the first lookup.
        EXPECT_FALSE(run.Engine().scenes.FindObjectOfType<HowToPlayOffer>()->Offered());
    }
    GameRun later({.scene = "Title", .dataDir = dir.Path().string()});
    later.Frames(1);
    EXPECT_FALSE(later.Engine().scenes.FindObjectOfType<HowToPlayOffer>()->Offered())
        << "nor at the next start";
}

// A data directory the mark cannot be written in costs the mark alone: one
// line says why, and the guide plays on.
TEST(TitleGuide, AMarkThatCannotBeWrittenIsSaidInOneLineAndTheGuidePlays) {
    platform::testing::TempDirectory dir("tileback-offer");
    // A regular file stands where the data directory should be, so nothing can be created beneath
    // it. Unlike a read-only directory, this fails for a privileged user too.
    const fs::path notADirectory = dir.Path() / "plain-file";
    Write(notADirectory, "not a directory\n");
    ::testing::internal::CaptureStderr();
    // Capturing began before this construction, so messages written while the game starts are
    // counted as well.
    GameRun run({.scene = "HowToPlay", .dataDir = notADirectory.string()});
    ASSERT_TRUE(run.RunUntil([&] {
        return run.Engine().scenes.FindObjectOfType<HowToPlayGuide>()->CurrentStep() ==
               HowToPlayGuide::Step::Trace;
    }));
    const std::string said = ::testing::internal::GetCapturedStderr();
    // Only the text up to the last colon is fixed; the reason after it may differ between systems.
    EXPECT_NE(said.find("tileback: cannot save " + (notADirectory / "guide-seen").string() + ": "),
              std::string::npos)
        << said;
    // One newline means one message: a second attempt that reported its failure again would make
    // it two.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_FALSE(run.Engine().scenes.LastError());
}

struct RuleCase {
    const char* name;
    // Key and value pairs for the scene-shared store, handed to the run at construction so that
    // the title finds them when it starts. An empty list stands for a start with nothing chosen.
    std::vector<std::pair<std::string, std::string>> sets;
    const char* line;
    const char* footnote;
};

class TitleRule : public ::testing::TestWithParam<RuleCase> {};

TEST_P(TitleRule, TheLineAndTheFootnoteSayTheRuleOnceABackNumberIsChosen) {
    GameRun run({.scene = "Title", .sets = GetParam().sets});
    run.Frames(1);
    // The lambda's deduced return type drops any reference, so the caller gets its own copy of the
    // text.
    auto text = [&](const char* name) {
        return run.Engine().scenes.Find(name)->GetComponent<platform::Text>()->text;
    };
    EXPECT_EQ(text("Heading0"), GetParam().line);
    EXPECT_EQ(text("Help"), GetParam().footnote);
}

// A chain length alone keeps the general wording, so the back number decides. The case of 1 is not
// among the menu's buttons, which run from 2 to 4; it checks the singular, "1 path" against "2
// paths".
INSTANTIATE_TEST_SUITE_P(
    Settings, TitleRule,
    ::testing::Values(
        RuleCase{"NoneChosen",
                 {},
                 "Watch the paths light up, then trace an earlier one",
                 "You choose how many paths back: with 2, you trace the path shown 2 paths before "
                 "the newest. New here? Try How to play."},
        RuleCase{"OnlyAChainLength",
                 {{"Chain", "5"}},
                 "Watch the paths light up, then trace an earlier one",
                 "You choose how many paths back: with 2, you trace the path shown 2 paths before "
                 "the newest. New here? Try How to play."},
        RuleCase{"TwoBack",
                 {{"BackNum", "2"}},
                 "Trace the path shown 2 paths before the newest",
                 "Slide your finger across the tiles of the path shown 2 paths before the newest. "
                 "Each path you start lights up the next one."},
        RuleCase{"FourBack",
                 {{"Chain", "6"}, {"BackNum", "4"}},
                 "Trace the path shown 4 paths before the newest",
                 "Slide your finger across the tiles of the path shown 4 paths before the newest. "
                 "Each path you start lights up the next one."},
        RuleCase{"OneBack",
                 {{"BackNum", "1"}},
                 "Trace the path shown 1 path before the newest",
                 "Slide your finger across the tiles of the path shown 1 path before the newest. "
                 "Each path you start lights up the next one."}),
    [](const auto& param) { return std::string(param.param.name); });

// After a game the store keeps its back number: the title says that rule.
TEST(TitleGuide, TheTitleAfterAGameSaysTheRuleOfTheBackNumberPlayed) {
    GameRun run({.scene = "Title"});
    // The taps are 0.8 s apart, which gives each slide time to end before the next button is
    // pressed.
    run.Play("0.5 tap Start\n1.3 tap Chain4\n2.1 tap BackNum3\n");
    ASSERT_TRUE(run.RunUntil([&] { return Current(run) == "Main"; }, 4.0));
    run.Play("0 key Escape\n");
    ASSERT_TRUE(run.RunUntil([&] { return Current(run) == "Title"; }, 2.0));
    run.Frames(1);
    // Nothing sets the back number again after the tap on BackNum3, so the 3 in this line has
    // survived both scene changes.
    EXPECT_EQ(run.Engine().scenes.Find("Heading0")->GetComponent<platform::Text>()->text,
              "Trace the path shown 3 paths before the newest");
}

} // namespace
} // namespace tileback::testing
