// SPDX-License-Identifier: MIT
#include "settings/PlayerSettings.h"

#include "platform/scene/Engine.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace tileback {
namespace {

// What follows the language code, territory or encoding, has no say. "jv_ID" shows that the first
// letter is not enough, and the empty locale falls to English like an unknown one.
TEST(LanguageOfLocale, JapaneseForEveryJaLocaleAndEnglishForTheRest) {
    struct Case {
        const char* locale;
        Language language;
    };
    for (const Case& c : std::vector<Case>{{"ja_JP.UTF-8", Language::Japanese},
                                           {"ja", Language::Japanese},
                                           {"ja_JP.eucJP", Language::Japanese},
                                           {"en_US.UTF-8", Language::English},
                                           {"C.UTF-8", Language::English},
                                           {"C", Language::English},
                                           {"", Language::English},
                                           {"jv_ID", Language::English},
                                           {"fr_FR.UTF-8", Language::English}}) {
        EXPECT_EQ(LanguageOfLocale(c.locale), c.language) << c.locale;
    }
}

TEST(LanguageChoice, ReadsBackTheSpellingsItWritesAndNothingElse) {
    for (LanguageChoice choice :
         {LanguageChoice::Auto, LanguageChoice::English, LanguageChoice::Japanese}) {
        // The parser returns an optional, and an empty one equals no value, so a name it cannot
        // read fails here too.
        EXPECT_EQ(ParseLanguageChoice(LanguageChoiceName(choice)), choice);
    }
    // Near misses: the match is exact in case and length, so "EN" and "auto " with its trailing
    // space are refused, not tidied.
    for (const char* bad : {"", "EN", "jp", "fr", "auto "}) {
        EXPECT_FALSE(ParseLanguageChoice(bad)) << bad;
    }
}

// The command line outranks the player's choice, which outranks the locale;
// followers hear the language only when the one shown changes.
TEST(Settings, TheLanguageShownComesFromTheOverrideThenTheChoiceThenTheLocale) {
    platform::Engine engine;
    Settings& settings = Settings::Of(engine);
    std::vector<Language> heard;
    // `heard` is captured by reference, so it must outlive the subscription. It does because it is
    // declared first and therefore destroyed later.
    auto following = settings.LanguageChanges().Subscribe(
        [&heard](const Language& language) { heard.push_back(language); });
    EXPECT_EQ(settings.CurrentLanguage(), Language::English) << "no locale: English";

    settings.SetSystemLocale("ja_JP.UTF-8");
    EXPECT_EQ(settings.CurrentLanguage(), Language::Japanese);

    PlayerSettings chosen = settings.Current();
    chosen.language = LanguageChoice::English;
    settings.Set(chosen);
    EXPECT_EQ(settings.CurrentLanguage(), Language::English) << "the choice over the locale";

    settings.SetLanguageOverride(Language::Japanese);
    EXPECT_EQ(settings.CurrentLanguage(), Language::Japanese) << "--lang over the choice";

    // Two things would each give Japanese now, the override and, with Auto, the locale. The
    // language shown was Japanese already, so this step must add nothing to `heard`.
    chosen.language = LanguageChoice::Auto;
    settings.Set(chosen);
    EXPECT_EQ(settings.CurrentLanguage(), Language::Japanese) << "no change shown: none heard";

    // Four steps, three entries: the locale, the choice and the override each changed the language
    // shown, and the last step did not. The English at the start is missing too, so subscribing
    // does not itself deliver the current value.
    EXPECT_EQ(heard,
              (std::vector<Language>{Language::Japanese, Language::English, Language::Japanese}));
}

TEST(Settings, FollowersHearEachRealChangeOnce) {
    platform::Engine engine;
    Settings& settings = Settings::Of(engine);
    std::vector<PlayerSettings> heard;
    auto following =
        settings.Changes().Subscribe([&heard](const PlayerSettings& s) { heard.push_back(s); });
    PlayerSettings next = settings.Current();
    // Set compares by value: handing back an equal copy notifies no one.
    settings.Set(next);
    EXPECT_TRUE(heard.empty()) << "the same settings are no change";
    next.volume = 35;
    next.mute = true;
    // Volume and mute change in one call and are heard as one change, not as one for each field.
    settings.Set(next);
    next.colourCues = true;
    settings.Set(next);
    // Stops the test when the count is wrong, since the lines below index both elements.
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].volume, 35);
    EXPECT_TRUE(heard[0].mute);
    // The first entry keeps the state of its own moment, although `next` was changed again
    // afterwards.
    EXPECT_FALSE(heard[0].colourCues);
    EXPECT_TRUE(heard[1].colourCues);
    EXPECT_EQ(settings.Current(), next);
}

TEST(Settings, EachEngineHasItsOwn) {
    platform::Engine one;
    platform::Engine two;
    PlayerSettings changed;
    changed.reducedMotion = true;
    // `Of` is called anew each time, so the value read back shows that it returns the same
    // settings for the same engine. The second engine keeps the default, which a shared instance
    // would not.
    Settings::Of(one).Set(changed);
    EXPECT_TRUE(Settings::Of(one).Current().reducedMotion);
    EXPECT_FALSE(Settings::Of(two).Current().reducedMotion);
}

} // namespace
} // namespace tileback
