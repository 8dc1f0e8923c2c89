// SPDX-License-Identifier: MIT
#include "GameRun.h"
#include "platform/core/SoundService.h"

#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "platform/visual/SpriteRenderer.h"
#include "records/SettingsFile.h"
#include "scenes/RankingGUI.h"
#include "settings/PlayerSettings.h"
#include "settings/Texts.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>

namespace tileback::testing {
namespace {

namespace fs = std::filesystem;
using platform::testing::FileBytes;
using platform::testing::PutFile;

// The UTF-8 byte order mark, with which a saved settings file begins.
const std::string kMark = "\xEF\xBB\xBF";

// The object at `path` ("Canvas/Heading"), active or not.
platform::GameObject* ByPath(GameRun& run, const std::string& path) {
    // Matches whole names from the end of the path: "Canvas/Heading" finds "Root/Canvas/Heading"
    // but not "Root/MyCanvas/Heading". The first match is kept and later ones are passed over. A
    // path that matches nothing gives null.
    platform::GameObject* found = nullptr;
    run.Engine().scenes.ForEachObject([&](platform::GameObject& object) {
        const std::string at = object.Path();
        if (!found && (at == path || at.ends_with("/" + path))) {
            found = &object;
        }
    });
    return found;
}

// A missing object fails the test and yields an empty text, so the caller's comparison fails as
// well and nothing is read through a null pointer.
std::string TextOf(GameRun& run, const std::string& path) {
    platform::GameObject* object = ByPath(run, path);
    EXPECT_NE(object, nullptr) << path;
    auto* text = object ? object->GetComponent<platform::Text>() : nullptr;
    return text ? text->text : "";
}

std::string Current(GameRun& run) {
    return run.Engine().scenes.Current()->Name();
}

// Changed in the scene, kept in a file of its own, still set after a restart.
TEST(SettingsScene, WhatIsChangedInTheSceneIsStillSetAfterARestart) {
    // The directory outlives both runs. The first run sits in a block of its own, so it has ended
    // before the file is compared and the second run starts.
    platform::testing::TempDirectory dir("tileback-settings");
    {
        // No --lang, so that the player's choice is what the texts follow.
        GameRun run({.scene = "Title", .dataDir = dir.Path().string(), .lang = std::nullopt});
        run.Play("0.5 tap SettingsButton\n");
        ASSERT_TRUE(run.RunUntil([&] { return Current(run) == "Settings"; }, 5));
        // Each tap changes one setting, 0.3 seconds after the one before; the wait of 2 seconds
        // below outlasts the last tap at 1.7.
        run.Play("0.5 tap ColourCuesToggle\n0.8 tap ReducedMotionToggle\n1.1 tap MuteToggle\n"
                 "1.4 tap VolumeSlider\n1.7 tap LanguageJapanese\n");
        run.Wait(2.0);
        const PlayerSettings& s = Settings::Of(run.Engine()).Current();
        EXPECT_TRUE(s.colourCues);
        EXPECT_TRUE(s.reducedMotion);
        EXPECT_TRUE(s.mute);
        EXPECT_EQ(s.volume, 50) << "the slider's middle";
        EXPECT_EQ(s.language, LanguageChoice::Japanese);
        // What is heard follows at once.
        const auto* sounds = run.Engine().services.Find<platform::SoundService>();
        // The sound service is checked apart from the settings, since a value can be stored
        // without reaching what plays the sound.
        ASSERT_NE(sounds, nullptr);
        EXPECT_TRUE(sounds->Muted());
        EXPECT_EQ(sounds->Volume(), 50);
        // The scene's own texts follow the language at once.
        EXPECT_EQ(TextOf(run, "Canvas/Heading"), Texts::Translate(Language::Japanese, "SETTINGS"));
        EXPECT_EQ(TextOf(run, "Canvas/MuteToggle/Value"),
                  Texts::Translate(Language::Japanese, "On"));
    }
    const std::string file = (dir.Path() / "storage" / "settings").string();
    // Compared byte for byte, so this fixes the mark, the order of the keys and their spelling.
    // The last chain and back number are null because no game was started in this run.
    EXPECT_EQ(FileBytes(file),
              kMark + R"({"volume":50,"mute":true,"language":"ja","reducedMotion":true,)"
                      R"("colourCues":true,"lastChain":null,"lastBackNum":null})");
    EXPECT_FALSE(fs::exists(dir.Path() / "storage" / "data")) << "never in the data file";

    // No --lang: the stored choice decides.
    GameRun again({.scene = "Settings", .dataDir = dir.Path().string(), .lang = std::nullopt});
    // The second run opens the settings scene directly and taps nothing, so whatever it shows was
    // read from the file.
    again.Wait(0.5);
    const PlayerSettings& s = Settings::Of(again.Engine()).Current();
    EXPECT_TRUE(s.colourCues && s.reducedMotion && s.mute);
    EXPECT_EQ(s.volume, 50);
    const auto* sounds = again.Engine().services.Find<platform::SoundService>();
    ASSERT_NE(sounds, nullptr);
    EXPECT_TRUE(sounds->Muted()) << "the sound starts as the file says";
    EXPECT_EQ(sounds->Volume(), 50);
    EXPECT_EQ(Settings::Of(again.Engine()).CurrentLanguage(), Language::Japanese);
    EXPECT_EQ(TextOf(again, "Canvas/Heading"), Texts::Translate(Language::Japanese, "SETTINGS"));
}

// The button on the screen and the Escape key must both leave the scene, each tried in a run of
// its own.
TEST(SettingsScene, TheBackArrowAndTheBackKeyLeadToTheTitle) {
    for (const char* script : {"0.5 tap BackButton\n", "0.5 key Escape\n"}) {
        GameRun run({.scene = "Settings"});
        run.Play(script);
        EXPECT_TRUE(run.RunUntil([&] { return Current(run) == "Title"; }, 2)) << script;
    }
}

// The title offers the last round's settings as one tap, and the store still
// starts empty.
TEST(QuickStart, TheLastRoundsSettingsStartAGameInOneTap) {
    // Three runs share this directory: the first plays 5 tiles, 3 back, the second starts the same
    // game in one tap, and the third reads the offer in Japanese.
    platform::testing::TempDirectory dir("tileback-quick");
    {
        GameRun run({.scene = "Title", .dataDir = dir.Path().string()});
        run.Wait(0.5);
        // Looked up with ByPath because the button exists but is hidden, and the scenes' own Find
        // passes over inactive objects.
        EXPECT_FALSE(ByPath(run, "Canvas/ButtonArea/Screen0/PlayLastButton")->ActiveSelf())
            << "nothing to offer on a first launch";
        run.Play("0 tap Start\n0.8 tap Chain5\n1.6 tap BackNum3\n");
        ASSERT_TRUE(run.RunUntil([&] { return Current(run) == "Main"; }, 5));
        // The choice is remembered as soon as the game scene is reached; the round need not be
        // finished.
        EXPECT_EQ(Settings::Of(run.Engine()).Current().lastChain, 5);
        EXPECT_EQ(Settings::Of(run.Engine()).Current().lastBackNum, 3);
    }
    GameRun run({.scene = "Title", .dataDir = dir.Path().string()});
    run.Wait(0.5);
    // The store and the settings file are separate: the last round's values live in the file and
    // enter the store only when the button is tapped. Were they in the store already, the game
    // started below would prove nothing about the button.
    EXPECT_FALSE(Storage::Contains(run.Engine(), "Chain")) << "the store starts empty";
    EXPECT_FALSE(Storage::Contains(run.Engine(), "BackNum"));
    platform::GameObject* button = ByPath(run, "Canvas/ButtonArea/Screen0/PlayLastButton");
    ASSERT_TRUE(button->ActiveSelf());
    EXPECT_EQ(TextOf(run, "Canvas/ButtonArea/Screen0/PlayLastButton/Label"), "Play 5 \xC2\xB7 3");
    run.Play("0 tap PlayLastButton\n");
    ASSERT_TRUE(run.RunUntil([&] { return Current(run) == "Main"; }, 2)) << "one tap, one fade";
    const GameSettings played = StoredSettings(run.Engine());
    EXPECT_EQ(played.chain, 5);
    EXPECT_EQ(played.backNum, 3);
    ASSERT_TRUE(run.RunUntilState(GameState::Play));
    // The pattern in play has five tiles, so the setting reached the game and not just the store.
    EXPECT_EQ(run.Front().size(), 5u);

    GameRun japanese({.scene = "Title", .dataDir = dir.Path().string(), .lang = "ja"});
    japanese.Wait(0.5);
    // The literal is split before the 3 because a hex escape takes in every hex digit that follows
    // it; unsplit, \xB7 and 3 would be read as one value too large for a char.
    EXPECT_EQ(TextOf(japanese, "Canvas/ButtonArea/Screen0/PlayLastButton/Label"),
              "5\xC2\xB7"
              "3 \xE3\x81\xA7\xE9\x81\x8A\xE3\x81\xB6");
}

// An unreadable settings file plays as the defaults, is told once, and is set
// aside, not overwritten, at the next save.
TEST(SettingsFileOnDisk, AnUnreadableFileIsSetAsideAtTheNextSave) {
    // The inputs are cut-off JSON, a volume above its range, a language that is not offered, a
    // chain out of range, a value of the wrong type, an array in place of an object, and bytes
    // that are not UTF-8. One bad value makes the whole file unreadable; the other fields are not
    // rescued from it.
    for (const std::string& bad :
         {std::string("{\"volume\":"), std::string(R"({"volume":101})"),
          std::string(R"({"language":"fr"})"), std::string(R"({"lastChain":99})"),
          std::string(R"({"mute":"yes"})"), std::string("[1,2]"), std::string("\xFF\xFE")}) {
        platform::testing::TempDirectory dir("tileback-bad-settings");
        const fs::path file = dir.Path() / "storage" / "settings";
        fs::create_directories(file.parent_path());
        PutFile(file.string(), bad);
        ::testing::internal::CaptureStderr();
        // The capture starts before the run is built, since the file may be read as early as that.
        GameRun run({.scene = "Settings", .dataDir = dir.Path().string()});
        run.Wait(0.5);
        const std::string said = ::testing::internal::GetCapturedStderr();
        // One line break means one message, even though the scene has run for half a second since.
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_NE(said.find("cannot read " + file.string()), std::string::npos) << said;
        EXPECT_NE(said.find("keeps it as " + file.string() + ".unreadable"), std::string::npos)
            << said;
        // Every field is at its default, which also shows that nothing was taken from the part of
        // the file that could be parsed.
        EXPECT_EQ(Settings::Of(run.Engine()).Current(), PlayerSettings{}) << bad;
        // Changing a setting causes the save. Only then is the bad file moved to the name ending
        // in .unreadable and a new one written in its place.
        run.Play("0 tap ColourCuesToggle\n");
        run.Wait(1.0);
        EXPECT_EQ(FileBytes(file.string() + ".unreadable"), bad) << "kept as it was";
        // Read back from the disk, so the new file is readable and holds the change.
        EXPECT_TRUE(SettingsFile::Read(run.Engine()).colourCues) << bad;
        EXPECT_FALSE(fs::exists(dir.Path() / "storage" / "data")) << bad;
    }
}

// Whether a text shown in Japanese still speaks English: a word of three
// letters or more, but for the name of the game, the language button's
// "English", the ranking's "L-N" column and the result screen's fixed
// "Best: " and "Score: ".
bool InEnglish(const std::string& text) {
    // These two openings excuse the whole text and not just the opening word, so whatever follows
    // them goes unchecked.
    if (text.starts_with("Best: ") || text.starts_with("Score: ")) {
        return false;
    }
    // Static, so the pattern is compiled once and not for every text of every scene.
    static const std::regex kWord("[A-Za-z]{3,}");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), kWord);
         it != std::sregex_iterator(); ++it) {
        const std::string word = it->str();
        // The excused words must match exactly and in this case. A text holding both an excused
        // word and another, such as "TILEBACK Start", still counts as English.
        if (word != "TILEBACK" && word != "English") {
            return true;
        }
    }
    return false;
}

// Both languages on every scene: in Japanese no text, from the scene files
// or from the code, is left in English.
TEST(Languages, EverySceneSpeaksOneLanguage) {
    // The list is written out by hand, so a new scene has to be added here to be tested. Each
    // scene runs twice, once in each language.
    for (const char* scene :
         {"Title", "Main", "Result", "Ranking", "Stats", "Settings", "HowToPlay"}) {
        for (const char* lang : {"en", "ja"}) {
            GameRun run({.scene = scene, .lang = lang});
            // Past the fade-in; the game into its opening run (the ready
            // text showing); the ranking's panel open.
            run.Wait(std::string(scene) == "Main" ? 1.5 : 0.6);
            // A scene without a ranking panel gives null here and skips the step. Where there is
            // one, its texts can be checked only once it is open, as the walk below visits active
            // objects alone.
            if (auto* gui = run.Engine().scenes.FindObjectOfType<RankingGUI>()) {
                gui->Show();
                run.Wait(1.2);
            }
            const Language language =
                std::string(lang) == "ja" ? Language::Japanese : Language::English;
            // Counts the texts seen, so that a scene in which none was found fails and does not
            // pass unchecked.
            int texts = 0;
            // What can be seen: the active objects (a hidden floater's
            // placeholder is filled when it shows).
            run.Engine().scenes.ForEachActive([&](platform::GameObject& object) {
                auto* text = object.GetComponent<platform::Text>();
                if (!text) {
                    return true;
                }
                ++texts;
                // The words are examined only in the Japanese run; the English run just has to
                // show some text.
                if (language == Language::Japanese) {
                    EXPECT_FALSE(InEnglish(text->text))
                        << scene << ": " << object.Path() << " left in English: " << text->text;
                }
                return true;
            });
            EXPECT_GT(texts, 0) << scene;
        }
    }
}

// The guided round says its steps in Japanese and traces them in English,
// so that a trace is the same whatever the language.
TEST(Languages, TheGuidedRoundSpeaksJapaneseAndTracesInEnglish) {
    GameRun run({.scene = "HowToPlay", .lang = "ja"});
    // Picks the guide's steps out of all the cues traced so far. It reads the trace again on each
    // call, so the wait below sees new steps as they come.
    auto guideSteps = [&] {
        std::vector<nlohmann::json> steps;
        for (auto& e : run.TraceOf("cue")) {
            if (e["kind"] == "guide") {
                steps.push_back(e);
            }
        }
        return steps;
    };
    // Waits until the guide's latest step is the one called "trace", by which time several steps
    // have been told.
    ASSERT_TRUE(run.RunUntil(
        [&] {
            const auto steps = guideSteps();
            return !steps.empty() && steps.back()["step"] == "trace";
        },
        30));
    int checked = 0;
    run.Engine().scenes.ForEachActive([&](platform::GameObject& object) {
        if (auto* text = object.GetComponent<platform::Text>()) {
            EXPECT_FALSE(InEnglish(text->text)) << object.Path() << ": " << text->text;
            ++checked;
        }
        return true;
    });
    // Guards against a pass with hardly anything on the screen to check.
    EXPECT_GT(checked, 3);
    // The same steps as the player saw in Japanese, but read from the trace, where each text must
    // hold an English word.
    for (const auto& step : guideSteps()) {
        EXPECT_TRUE(InEnglish(step["text"].get<std::string>())) << step.dump();
    }
    EXPECT_EQ(guideSteps().back()["line"], "trace path 1 now");
}

// Without --lang or a choice, the system's locale decides: Japanese for ja*.
TEST(Languages, TheLocaleChoosesWhenNothingElseDoes) {
    struct Case {
        const char* locale;
        const char* start;
    };
    // The value is copied at once, because the pointer from getenv may no longer be valid after
    // setenv. From then on the pointer only tells whether the variable was set at all.
    const char* kept = std::getenv("LC_ALL");
    const std::string before = kept ? kept : "";
    // LC_ALL takes precedence over the other locale variables, so the machine's own settings do
    // not matter. Only the ja locale gives Japanese; another language and the plain "C" locale
    // both give English.
    for (const Case& c : {Case{"ja_JP.UTF-8", "\xE3\x82\xB9\xE3\x82\xBF\xE3\x83\xBC\xE3\x83\x88"},
                          Case{"en_GB.UTF-8", "Start"}, Case{"C", "Start"}}) {
        ::setenv("LC_ALL", c.locale, 1);
        // Built after the variable is set, in each round of the loop, so that the run starts under
        // the locale being tried. With no language passed and none stored, nothing else can
        // decide.
        GameRun run({.scene = "Title", .lang = std::nullopt});
        run.Wait(0.3);
        EXPECT_EQ(TextOf(run, "Canvas/ButtonArea/Screen0/Start/Label"), c.start) << c.locale;
    }
    // Puts the variable back for the tests that follow in this process. Unset and empty are
    // different states, so a variable that was not set is removed and not set to an empty text.
    if (kept) {
        ::setenv("LC_ALL", before.c_str(), 1);
    } else {
        ::unsetenv("LC_ALL");
    }
}

// Checks three texts of the name panel in each language: the hint in the empty field, the message
// for a bad name, and the message when no identity is stored.
TEST(Languages, TheRankingPanelSaysTheFixedTextsAndTheLimitInTheLanguageShown) {
    struct Case {
        const char* lang;
        const char* placeholder;
        const char* rejected;
        const char* noIdentity;
    };
    // The Japanese literals are cut where a digit follows a hex escape, as in the second text
    // before the 1; the escape would otherwise take the digit in as part of its value.
    for (const Case& c :
         {Case{"ja",
               "\xE5\x90\x8D\xE5\x89\x8D\xE3\x82\x92\xE5\x85\xA5\xE5\x8A\x9B"
               "(1~8"
               "\xE6\x96\x87\xE5\xAD\x97"
               ")",
               "\xE5\x90\x8D\xE5\x89\x8D\xE3\x81\xAF"
               "1~8"
               "\xE6\x96\x87\xE5\xAD\x97\xE3\x81\xA7\xE5\x85\xA5\xE5\x8A\x9B\xE3\x81\x97\xE3\x81"
               "\xA6\xE3\x81\x8F\xE3\x81\xA0\xE3\x81\x95\xE3\x81\x84",
               "\xE9\x80\x9A\xE4\xBF\xA1\xE7\x92\xB0\xE5\xA2\x83\xE3\x81\xAE\xE8\x89\xAF\xE3\x81"
               "\x84\xE5\xA0\xB4\xE6\x89\x80\xE3\x81\xA7\xE3\x82\x82\xE3\x81\x86\xE4\xB8\x80\xE5"
               "\xBA\xA6\xE3\x81\x8A\xE8\xA9\xA6\xE3\x81\x97\xE3\x81\x8F\xE3\x81\xA0\xE3\x81\x95"
               "\xE3\x81\x84"},
          Case{"en", "Your name, 1 to 8 characters", "Enter a name of 1 to 8 characters",
               "Please try again where the connection is good"}}) {
        GameRun run({.scene = "Ranking", .lang = c.lang});
        run.Wait(0.3);
        auto* gui = run.Engine().scenes.FindObjectOfType<RankingGUI>();
        ASSERT_NE(gui, nullptr);
        // The hint is an object of its own with its own Text, separate from the text the player
        // types.
        auto* placeholder = gui->nameInputField->placeholder->GetComponent<platform::Text>();
        EXPECT_EQ(placeholder->text, c.placeholder) << c.lang;
        // Asked of the function directly, because on the panel this message is replaced by the one
        // about the identity before the test can read it.
        EXPECT_EQ(RankingGUI::InvalidNameMessage(Settings::Of(run.Engine()).CurrentLanguage()),
                  c.rejected);
        // A name of nine characters, with no identity stored: both reactions
        // run, and the second message stays.
        gui->Show();
        run.Wait(1.2);
        // Nine characters, one more than the limit of 8.
        gui->nameInputField->SetText("123456789");
        gui->OnClickNameChangeButton();
        EXPECT_EQ(gui->messageText->text, c.noIdentity) << c.lang;
    }
}

} // namespace
} // namespace tileback::testing
