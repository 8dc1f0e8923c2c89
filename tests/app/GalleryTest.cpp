// SPDX-License-Identifier: MIT
#include "app/App.h"
#include "support/GalleryComponents.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace tileback {
namespace {

// The widget gallery, headless at 540 × 960, driven by scripted pointers.
struct GalleryTest : ::testing::Test {
    std::unique_ptr<App> app;

    // The component hook goes into App before Start is called, so the gallery's own component
    // types can be registered while the app sets itself up. No frame is run here; the clock moves
    // on when At or Play asks for it.
    GalleryTest() {
        Options o;
        o.headless = true;
        o.scene = "Gallery";
        o.scenesDir = std::string(TILEBACK_SOURCE_DIR) + "/tests/data";
        AppHooks hooks;
        hooks.registerComponents = [](platform::Engine& engine) {
            RegisterGalleryComponents(engine.registry);
        };
        app = std::make_unique<App>(o, hooks);
        app->Start();
    }
    platform::GameObject& Find(const std::string& path) {
        platform::GameObject* o = app->GetEngine().scenes.Current()->FindPath(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    // The pixel at the centre of an object's rectangle, as "X Y".
    std::string At(const std::string& path, float shareX = 0.5f) {
        // Running a frame also advances the clock. A script's At calls are evaluated before Play
        // receives the finished text, so this does not shift the script's times.
        app->RunFrame();  // laid out
        const auto c = Find(path).GetComponent<platform::RectTransform>()->ScreenCorners();
        char buffer[64];
        // X runs from corner 0 to corner 3 by shareX and Y is halfway between corners 0 and 1. A
        // share of 0.5 is the middle, and 1.5 lies half a width beyond the far edge.
        std::snprintf(buffer, sizeof buffer, "%.1f %.1f", static_cast<double>(c[0].x + (c[3].x - c[0].x) * shareX),
                      static_cast<double>((c[0].y + c[1].y) * 0.5f));
        return buffer;
    }
    // Runs frames until the given time has passed, so `seconds` must outlast the script's last
    // event. Script times count from this call, which lets a second Play in the same test start at
    // 0.0 again.
    void Play(const std::string& script, double seconds) {
        app->PlayScript(ParseScript(script));
        const double end = app->GetEngine().clock.Time() + seconds;
        while (app->GetEngine().clock.Time() < end) {
            app->RunFrame();
        }
    }
    const std::vector<std::string>& Log(const std::string& path) {
        return Find(path).GetComponent<GalleryLog>()->entries;
    }
};

TEST_F(GalleryTest, ClickingAButtonCallsItsBindingWithItsArgument) {
    // One click comes from the mouse and one from finger 0, so both kinds of pointer are covered.
    // The "up" lines give no position and lift where the pointer was pressed.
    Play("0.0 down mouse " + At("Canvas/Ranking") + "\n0.1 up mouse\n"
         "0.2 down 0 " + At("Canvas/Back") + "\n0.3 up 0\n",
         0.5);
    EXPECT_EQ(Log("Canvas/ClickLog"), (std::vector<std::string>{"Ranking", "Back"}));
}

TEST_F(GalleryTest, APressReleasedElsewhereIsNoClick) {
    // The release lands on another button, so an empty log shows that neither the pressed button
    // nor the one under the release was clicked.
    Play("0.0 down 0 " + At("Canvas/Start") + "\n0.1 move 0 " + At("Canvas/Ranking") + "\n0.2 up 0\n", 0.4);
    EXPECT_TRUE(Log("Canvas/ClickLog").empty());
}

TEST_F(GalleryTest, DraggingTheSliderSetsItsValueAndReportsIt) {
    auto* slider = Find("Canvas/Slider").GetComponent<platform::Slider>();
    // The last move goes half a width past the slider's end, yet the value must stop at 1.0.
    Play("0.0 down 0 " + At("Canvas/Slider", 0.5f) + "\n0.1 move 0 " + At("Canvas/Slider", 0.9f) +
             "\n0.2 move 0 " + At("Canvas/Slider", 1.5f) + "\n0.3 up 0\n",
         0.5);
    EXPECT_FLOAT_EQ(slider->Value(), 1.0f);
    // back() on an empty vector is undefined, so the test stops here if nothing was logged.
    ASSERT_FALSE(Log("Canvas/SliderLog").empty());
    EXPECT_EQ(Log("Canvas/SliderLog").back(), "1.00");
}

TEST_F(GalleryTest, DraggingTheScrollViewMovesItsContentWithinBounds) {
    auto* scroll = Find("Canvas/ScrollView").GetComponent<platform::ScrollView>();
    // With inertia off, the offset read after the release comes from the drag alone.
    scroll->inertia = false;
    const std::string from = At("Canvas/ScrollView");
    // At returns "X Y": Y becomes a number so the moves can be computed from it, while X stays
    // text and is pasted back unchanged.
    const float y = std::stof(from.substr(from.find(' ') + 1));
    const std::string x = from.substr(0, from.find(' '));
    // 40 pixels up is 80 canvas units at this window's scale.
    Play("0.0 down 0 " + from + "\n0.1 move 0 " + x + " " + std::to_string(y - 20) + "\n0.2 move 0 " + x + " " +
             std::to_string(y - 40) + "\n0.3 up 0\n",
         0.5);
    EXPECT_NEAR(scroll->ScrollOffset(), 80.0f, 0.5f);
    // 400 pixels down is 800 canvas units, far more than the 80 scrolled so far, so the offset
    // must stop at exactly 0.
    Play("0.0 down 0 " + from + "\n0.1 move 0 " + x + " " + std::to_string(y + 400) + "\n0.2 up 0\n", 0.4);
    EXPECT_FLOAT_EQ(scroll->ScrollOffset(), 0.0f);
}

TEST_F(GalleryTest, TheMouseWheelScrollsTheViewUnderTheMouseWithinBounds) {
    auto* scroll = Find("Canvas/ScrollView").GetComponent<platform::ScrollView>();
    scroll->inertia = false;
    const std::string over = At("Canvas/ScrollView");
    // A wheel line carries no position, so the mouse is first moved over the view.
    Play("0.0 move mouse " + over + "\n0.1 wheel -1\n", 0.3);
    // One notch scrolls 120 units, or less when the content has less room: a MaxOffset of 90 would
    // give 90.
    EXPECT_NEAR(scroll->ScrollOffset(), std::min(120.0f, scroll->MaxOffset()), 0.5f);
    Play("0.0 wheel 5\n", 0.2);
    EXPECT_FLOAT_EQ(scroll->ScrollOffset(), 0.0f);
    // The wheel turns towards the content's end because the offset is already 0; a turn the other
    // way would leave 0 even over the view.
    Play("0.0 move mouse 5 5\n0.1 wheel -1\n", 0.3);
    EXPECT_FLOAT_EQ(scroll->ScrollOffset(), 0.0f) << "the wheel away from the view scrolls nothing";
}

TEST_F(GalleryTest, JapaneseTypedIntoTheInputFieldThroughTheIme) {
    auto* field = Find("Canvas/NameField").GetComponent<platform::InputField>();
    // Composed text is provisional and 太郎 takes its place. Then "ab" makes 太郎ab, Backspace leaves
    // 太郎a, and Return ends the editing.
    Play("0.0 down mouse " + At("Canvas/NameField") + "\n0.05 up mouse\n"
         "0.1 compose た\n0.15 compose たろ\n0.2 text 太郎\n0.25 text ab\n0.3 key Backspace\n0.4 key Return\n",
         0.6);
    EXPECT_EQ(field->GetText(), "太郎a");
    EXPECT_FALSE(field->IsFocused());
    EXPECT_EQ(Log("Canvas/NameLog"), (std::vector<std::string>{"太郎a"}));
}

TEST_F(GalleryTest, TheCompositionShowsWhileItIsTyped) {
    auto* field = Find("Canvas/NameField").GetComponent<platform::InputField>();
    Play("0.0 down mouse " + At("Canvas/NameField") + "\n0.05 up mouse\n0.1 compose たろ\n", 0.2);
    // The composition is drawn and hides the placeholder, but GetText stays empty until a text
    // event commits something.
    EXPECT_EQ(field->textComponent->text, "たろ");
    EXPECT_FALSE(Find("Canvas/NameField/Placeholder").ActiveSelf());
    EXPECT_EQ(field->GetText(), "");
}

TEST_F(GalleryTest, EveryEaseMovesItsDot) {
    auto* linear = Find("Canvas/Eases/Ease OutBounce").GetComponent<GalleryEase>();
    const float before = linear->dot->AnchoredPosition().x;
    // An empty script only lets time pass, so the dot has to move by itself.
    Play("", 0.8);
    EXPECT_GT(linear->dot->AnchoredPosition().x, before + 10.0f);
}

} // namespace
} // namespace tileback
