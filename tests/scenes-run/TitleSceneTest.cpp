// SPDX-License-Identifier: MIT
#include "GameRun.h"

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "scenes/TitleSceneUI.h"

#include <gtest/gtest.h>

namespace tileback::testing {
namespace {

// The title menu of the real scene data, driven by taps and keys.
struct TitleScene : ::testing::Test {
    // Google Test builds a new fixture for each test, so every test starts its own game on the
    // title and inherits no screen, scale or stored choice.
    GameRun run{{.scene = "Title"}};

    // Needs a current scene that holds the menu, so it is for use while the title is up. Once a
    // test expects another scene, it asks Current() instead.
    TitleSceneUI& Menu() { return *run.Engine().scenes.FindObjectOfType<TitleSceneUI>(); }
    float Scale(const std::string& name) {
        return run.Engine().scenes.Find(name)->transform.localScale.x;
    }
    // Each screen is 1200 units wide: at rest on screen n the button area stands at -1200 * n, so
    // screen 2 gives -2400. The text area moves by the same amount the other way.
    float ButtonAreaX() { return Menu().buttonArea->transform.localPosition.x; }
    float TextAreaX() { return Menu().textArea->transform.localPosition.x; }
    bool ArrowShown() { return Menu().leftArrow->ActiveSelf(); }
    std::string Current() { return run.Engine().scenes.Current()->Name(); }
    // Plays the script and runs until `seconds` from now.
    void Play(const std::string& script, double seconds) {
        // Script times count from this call, so `seconds` has to reach past the last entry and the
        // slide it starts. With taps at 0.5 and 1.3 and a wait of 2.0, the second slide has 0.7 s
        // to finish.
        run.Play(script);
        run.Wait(seconds);
    }
    int Slides() {
        int n = 0;
        for (auto& e : run.TraceOf("store")) {
            n += e["key"] == "Chain" ? 1 : 0;
        }
        return n;
    }
};

TEST_F(TitleScene, StartSlidesToTheChainLengthsWithTheTextAreaMirrored) {
    run.Wait(0.5);
    EXPECT_FALSE(ArrowShown());
    // Stopping after 0.2 s catches the slide half way, where the arrow is already shown and the
    // menu still reports that it moves.
    Play("0 tap Start\n", 0.2);
    EXPECT_TRUE(ArrowShown()) << "shown as soon as the slide begins";
    EXPECT_TRUE(Menu().IsMoving());
    EXPECT_NEAR(Scale("Start"), 1.3f, 1e-3f) << "the pressed button stays enlarged";
    run.Wait(0.6);
    EXPECT_EQ(Menu().CurrentScreen(), 1);
    EXPECT_FALSE(Menu().IsMoving());
    // The slide has to land on its target rather than near it: this comparison allows only
    // rounding error, while the fades below have a tolerance of a thousandth.
    EXPECT_FLOAT_EQ(ButtonAreaX(), -1200.0f);
    EXPECT_FLOAT_EQ(TextAreaX(), 1200.0f);
    // Screen 1 shows, screen 0 has faded out.
    EXPECT_NEAR(Menu().screenTexts[1]->color.a, 1.0f, 1e-3f);
    EXPECT_NEAR(Menu().screenTexts[0]->color.a, 0.0f, 1e-3f);
    for (platform::Image* image : Menu().screenButtonImages[1]) {
        EXPECT_NEAR(image->color.a, 1.0f, 1e-3f) << image->Object().Path();
    }
    for (platform::Text* text : Menu().screenButtonTexts[0]) {
        EXPECT_NEAR(text->color.a, 0.0f, 1e-3f) << text->Object().Path();
    }
}

TEST_F(TitleScene, HoldingTheBackKeyStepsBackOneScreenPerSlideUntilScreenZero) {
    Play("0.5 tap Start\n1.3 tap Chain4\n", 2.0);
    ASSERT_EQ(Menu().CurrentScreen(), 2);
    // A keydown with no keyup leaves the key held for the rest of the test. After 0.55 s one slide
    // is over and the next has not yet arrived, so the screen is 1.
    Play("0 keydown Escape\n", 0.55);
    EXPECT_EQ(Menu().CurrentScreen(), 1);
    EXPECT_FLOAT_EQ(Scale("Chain4"), 1.0f) << "the back key resets the scales";
    run.Wait(0.55);
    EXPECT_EQ(Menu().CurrentScreen(), 0);
    EXPECT_FALSE(ArrowShown());
    // The key is still down for this further second, which is what shows that screen 0 is the end.
    run.Wait(1.0);
    EXPECT_EQ(Menu().CurrentScreen(), 0);
    EXPECT_FLOAT_EQ(ButtonAreaX(), 0.0f);
    EXPECT_EQ(Current(), "Title") << "nothing leads back from screen 0";
}

TEST_F(TitleScene, TwoChainPressesInQuickSuccessionKeepTheSecondAndSlideOnce) {
    Play("0.5 tap Start\n", 1.3);
    ASSERT_EQ(Menu().CurrentScreen(), 1);
    // The second tap comes 0.1 s after the first, while the slide to screen 2 is under way. It may
    // replace the stored length and the enlarged button, but must not start a slide of its own.
    Play("0 tap Chain4\n0.1 tap Chain6\n", 1.0);
    EXPECT_EQ(Storage::Get(run.Engine(), "Chain"), "6");
    EXPECT_FLOAT_EQ(Scale("Chain4"), 1.0f);
    EXPECT_NEAR(Scale("Chain6"), 1.3f, 1e-3f);
    EXPECT_EQ(Menu().CurrentScreen(), 2);
    // Two screens of 1200 units make -2400; a second slide would have ended at -3600.
    EXPECT_FLOAT_EQ(ButtonAreaX(), -2400.0f) << "one slide to screen 2, not beyond";
}

TEST_F(TitleScene, ABackNumberPressedDuringTheSlideStillStartsTheGame) {
    Play("0.5 tap Start\n", 1.3);
    // The back-number buttons lie 1200 units to the right of the chain
    // lengths: press one while the slide to screen 2 is still running.
    Play("0 tap Chain5\n0.35 tap BackNum3\n", 0.5);
    EXPECT_EQ(Storage::Get(run.Engine(), "BackNum"), "3");
    EXPECT_EQ(Storage::Get(run.Engine(), "Chain"), "5");
    ASSERT_TRUE(run.RunUntil([&] { return Current() == "Main"; }, 2.0));
    // The store was checked above; these two show that the game itself runs with the numbers
    // pressed, including the one pressed in mid-slide.
    EXPECT_EQ(run.Tracer()->BackNum(), 3);
    EXPECT_EQ(run.Tracer()->Chain(), 5);
}

TEST_F(TitleScene, TheLeftArrowDuringASlideResetsScalesButStartsNoSlide) {
    Play("0.5 tap Start\n", 1.3);
    // The arrow is tapped 0.3 s into the slide and the run stops 0.05 s later, so the scale is
    // checked before the slide ends.
    Play("0 tap Chain5\n0.3 tap LeftArrow\n", 0.35);
    EXPECT_FLOAT_EQ(Scale("Chain5"), 1.0f);
    run.Wait(0.6);
    EXPECT_EQ(Menu().CurrentScreen(), 2) << "the slide under way ran on; the arrow's was refused";
    // Back to screen 1 now, and another chain length overwrites "Chain".
    Play("0 tap LeftArrow\n", 0.7);
    EXPECT_EQ(Menu().CurrentScreen(), 1);
    // Planted straight into the store, so that the chain press below has an older back number it
    // could wrongly clear.
    Storage::Set(run.Engine(), "BackNum", "4");
    Play("0 tap Chain6\n", 0.8);
    EXPECT_EQ(Storage::Get(run.Engine(), "Chain"), "6");
    EXPECT_EQ(Storage::Get(run.Engine(), "BackNum"), "4") << "kept until a back number is chosen";
}

TEST_F(TitleScene, RankingFadesOutToTheRankingScene) {
    Play("0.5 tap Ranking\n", 0.13 + 0.2);
    EXPECT_EQ(Current(), "Title");
    ASSERT_TRUE(run.RunUntil([&] { return Current() == "Ranking"; }, 1.0));
}

// The six number buttons are placed copies of one template: as loaded (not
// yet woken), each has its own name, place, number, caption and call, in
// their screens' order, and the template's look.
TEST_F(TitleScene, TheNumberButtonsLoadWithTheirNamesPlacesNumbersAndCalls) {
    struct Row {
        const char* path;
        float x;
        const char* number;
        const char* caption;
        const char* method;
    };
    // Each screen's buttons stand 300 units apart around its middle, and x is relative to the
    // screen, so both screens repeat -300, 0 and 300.
    const Row rows[] = {
        {"Canvas/ButtonArea/Screen1/Chain4", -300, "4", "tiles", "OnClickChainButton"},
        {"Canvas/ButtonArea/Screen1/Chain5", 0, "5", "tiles", "OnClickChainButton"},
        {"Canvas/ButtonArea/Screen1/Chain6", 300, "6", "tiles", "OnClickChainButton"},
        {"Canvas/ButtonArea/Screen2/BackNum2", -300, "2", "back", "OnClickNumButton"},
        {"Canvas/ButtonArea/Screen2/BackNum3", 0, "3", "back", "OnClickNumButton"},
        {"Canvas/ButtonArea/Screen2/BackNum4", 300, "4", "back", "OnClickNumButton"},
    };
    // Loaded through the loader into a scene of the test's own, apart from the title that the
    // fixture's game is running, so no menu code has changed the values read below.
    std::unique_ptr<platform::Scene> title = run.Engine().loader.LoadScene("Title");
    // Lists direct children only, in their stored order. The path has to exist, as the result of
    // the search is used at once.
    auto names = [&](const char* path) {
        std::vector<std::string> out;
        for (const auto& child : title->FindPath(path)->Children()) {
            out.push_back(child->Name());
        }
        return out;
    };
    // Comparing whole lists also catches an extra button or a changed order, which looking up each
    // path alone would miss.
    EXPECT_EQ(names("Canvas/ButtonArea/Screen1"),
              (std::vector<std::string>{"Chain4", "Chain5", "Chain6"}));
    EXPECT_EQ(names("Canvas/ButtonArea/Screen2"),
              (std::vector<std::string>{"BackNum2", "BackNum3", "BackNum4"}));
    for (const Row& row : rows) {
        // Adds the row's path to any failure inside the loop, where the same checks run for six
        // buttons.
        SCOPED_TRACE(row.path);
        platform::GameObject* button = title->FindPath(row.path);
        // An ASSERT leaves the whole test, not just this row, which keeps the lines below from
        // using a null button.
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(names(row.path), (std::vector<std::string>{"Number", "Caption"}));
        const auto* rect = button->GetComponent<platform::RectTransform>();
        EXPECT_EQ(rect->AnchoredPosition(), (platform::Vec2{row.x, 0}));
        EXPECT_EQ(rect->sizeDelta, (platform::Vec2{230, 250}));
        // The alpha of 0 belongs to the look as loaded: these buttons are on screens 1 and 2 and
        // become visible when the menu slides there.
        EXPECT_EQ(button->GetComponent<platform::Image>()->color,
                  (platform::Color{0.16f, 0.18f, 0.25f, 0.0f}));
        const auto& onClick = button->GetComponent<platform::Button>()->onClick;
        // The count is asserted first because the next lines read element 0; it also rules out a
        // second call on the same press.
        ASSERT_EQ(onClick.size(), 1u);
        EXPECT_EQ(onClick[0].target->Object().Path(), "Menu");
        EXPECT_EQ(onClick[0].method->name, row.method);
        // The argument is the very text the button shows. A press on Chain6 hands over "6", and
        // that is the value the tests above find stored under "Chain".
        EXPECT_EQ(onClick[0].arg, row.number);
        const auto* number = button->Child("Number")->GetComponent<platform::Text>();
        EXPECT_EQ(number->text, row.number);
        EXPECT_EQ(number->fontSize, 110.0f);
        EXPECT_TRUE(number->bold);
        const auto* caption = button->Child("Caption")->GetComponent<platform::Text>();
        EXPECT_EQ(caption->text, row.caption);
        EXPECT_EQ(caption->fontSize, 36.0f);
    }
}

} // namespace
} // namespace tileback::testing
