// SPDX-License-Identifier: MIT
#include "platform/scene/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/VerticalLayout.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace platform {
namespace {

// Keeps what a widget reported through its binding.
struct Sink : Component {
    std::vector<float> values;
    std::vector<std::string> texts;
    void Value(float v) { values.push_back(v); }
    void Textual(const std::string& s) { texts.push_back(s); }
};

// The test framework builds a new fixture for each test, so each one starts with its own engine
// and a sink whose lists are empty.
struct WidgetTest : ::testing::Test {
    Engine engine;
    ComponentType sinkType;
    Sink* sink = nullptr;

    WidgetTest() {
        // These two names are the strings that the tests hand to Bind, which looks them up in
        // sinkType, so a rename has to be made in both places.
        TypeBuilder<Sink>(sinkType).Method("Value", &Sink::Value).Method("Textual", &Sink::Textual);
        sink = engine.scenes.CreateObject("Sink").AddComponent<Sink>();
    }
    // Leaves the third member empty; the tests then expect the widget's own value or text to
    // arrive in the sink.
    Binding Bind(const std::string& method) {
        return Binding{sink, sinkType.FindMethod(method), std::nullopt};
    }
};

// No range is set, so the cases rest on the default of 0 to 1. One slider runs through them all,
// and the order matters: a case counts as a change only against the value that the case before it
// left.
TEST_F(WidgetTest, SliderSetValueClampsAndReportsOnlyChanges) {
    auto* slider = engine.scenes.CreateObject("Slider").AddComponent<Slider>();
    slider->onValueChanged.push_back(Bind("Value"));
    struct Case {
        float set;
        float expected;
    };
    const Case cases[] = {
        {0.25f, 0.25f}, {0.25f, 0.25f}, {1.5f, 1.0f}, {2.0f, 1.0f}, {-3.0f, 0.0f}};
    for (const Case& c : cases) {
        slider->SetValue(c.set);
        EXPECT_FLOAT_EQ(slider->Value(), c.expected) << "set " << c.set;
    }
    // Repeats of the same value (0.25 twice, 1.5 then 2 both clamped to 1) are not reported.
    EXPECT_EQ(sink->values, (std::vector<float>{0.25f, 1.0f, 0.0f}));
    // 0.5 differs from the 0 that the last case left, so a report here would show up as a fourth
    // entry.
    slider->SetValueWithoutNotify(0.5f);
    EXPECT_EQ(sink->values.size(), 3u);
}

TEST_F(WidgetTest, SliderFillFollowsTheShareOfItsRange) {
    GameObject& o = engine.scenes.CreateObject("Slider");
    auto* fill = engine.scenes.CreateObject("Fill", &o).AddComponent<RectTransform>();
    auto* slider = o.AddComponent<Slider>();
    slider->fillRect = fill;
    // The range has to be set before the value: under the default maximum of 1, 12.5 would be
    // clamped.
    slider->minValue = 10.0f;
    slider->maxValue = 20.0f;
    slider->SetValue(12.5f);
    // (12.5 - 10) / (20 - 10) = 0.25. The share goes into the right anchor while the left one
    // stays at 0, so the fill grows from the left.
    EXPECT_FLOAT_EQ(fill->anchorMax.x, 0.25f);
    EXPECT_FLOAT_EQ(fill->anchorMin.x, 0.0f);
}

TEST_F(WidgetTest, InputFieldCountsCharactersNotBytes) {
    GameObject& o = engine.scenes.CreateObject("Field");
    auto* text = engine.scenes.CreateObject("Text", &o).AddComponent<Text>();
    auto* field = o.AddComponent<InputField>();
    field->textComponent = text;
    // Each of the Japanese characters below takes three bytes in UTF-8, so a limit counted in
    // bytes would already be used up within the second character.
    field->characterLimit = 4;
    field->onEndEdit.push_back(Bind("Textual"));
    field->Type("ignored while not focused");
    field->ActivateInputField();
    // Text still being composed is shown in the text component, but it is not yet part of the
    // field's own text: the final result holds nothing of it.
    field->SetComposition("なま");
    EXPECT_EQ(text->text, "なま");
    // Typed text ends the composition and takes its place, which is why Composition() is empty
    // afterwards.
    field->Type("名前");
    EXPECT_EQ(field->Composition(), "");
    // Two characters are in the field and the limit is 4, so two of these three fit and the "!" is
    // dropped.
    field->Type("です!");
    EXPECT_EQ(field->GetText(), "名前です");
    // Removes one whole character, which is three bytes here; removing a single byte would leave
    // broken UTF-8.
    field->Backspace();
    EXPECT_EQ(field->GetText(), "名前で");
    // Ending the edit is what reports the text. The sink then holds one entry, the final text, so
    // none of the steps before it reported through onEndEdit.
    field->DeactivateInputField();
    EXPECT_EQ(sink->texts, (std::vector<std::string>{"名前で"}));
}

TEST_F(WidgetTest, CanvasChildSetToAPixelStandsOnThatPixel) {
    engine.screenSize = {540.0f, 960.0f};
    GameObject& canvasObject = engine.scenes.CreateObject("Canvas");
    auto* canvas = canvasObject.AddComponent<Canvas>();
    GameObject& effect = engine.scenes.CreateObject("Effect", &canvasObject);
    // Layout comes before SetPosition so that the scale of 0.5 is in place when the pixel is
    // turned into canvas units. At that scale the 540 by 960 screen is 1080 by 1920 units.
    canvas->Layout(engine.screenSize);
    EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 0.5f);
    // Pixels count down from the top left. For x, 100 / 0.5 = 200 units from the left edge, and
    // 200 - 540 = -340. For y, 200 / 0.5 = 400 units below the top edge, and 960 - 400 = 560.
    effect.transform.SetPosition({100.0f, 200.0f, 0.0f});
    // In canvas units (y up, origin at the centre) that is (-340, 560).
    EXPECT_NEAR(effect.transform.localPosition.x, -340.0f, 1e-3f);
    EXPECT_NEAR(effect.transform.localPosition.y, 560.0f, 1e-3f);
}

TEST_F(WidgetTest, RectTransformAnchorsPlaceAndSizeAgainstTheParent) {
    engine.screenSize = {1080.0f, 1920.0f};
    GameObject& canvasObject = engine.scenes.CreateObject("Canvas");
    auto* canvas = canvasObject.AddComponent<Canvas>();
    GameObject& bar = engine.scenes.CreateObject("Bar", &canvasObject);
    auto* rect = bar.AddComponent<RectTransform>();
    // Stretched along the top, 100 units tall, 20 units in from each side.
    rect->anchorMin = {0.0f, 1.0f};
    rect->anchorMax = {1.0f, 1.0f};
    rect->pivot = {0.5f, 1.0f};
    // The size is added to the span between the anchors: 1080 - 40 = 1040 wide, and 0 + 100 = 100
    // tall because both anchors lie on the top edge.
    rect->sizeDelta = {-40.0f, 100.0f};
    // The pivot is the middle of the top edge and y points up, so -10 puts that edge 10 units
    // below the top of the canvas.
    rect->SetAnchoredPosition({0.0f, -10.0f});
    canvas->Layout(engine.screenSize);
    EXPECT_FLOAT_EQ(rect->Size().x, 1040.0f);
    const auto corners = rect->ScreenCorners(); // scale 1: pixels equal canvas units
    // The bar is centred, so each side keeps (1080 - 1040) / 2 = 20. Screen y grows downwards, so
    // the top is at 10 and the bottom at 10 + 100 = 110.
    EXPECT_NEAR(corners[1].x, 20.0f, 1e-3f);    // top left
    EXPECT_NEAR(corners[1].y, 10.0f, 1e-3f);
    EXPECT_NEAR(corners[3].y, 110.0f, 1e-3f); // bottom right
    // A tween of the transform moves the rectangle, and the anchored position follows.
    bar.transform.localPosition.x += 30.0f;
    // The move was written straight to the transform, and the anchored position is read after
    // another layout: 0 + 30 = 30.
    canvas->Layout(engine.screenSize);
    EXPECT_NEAR(rect->AnchoredPosition().x, 30.0f, 1e-3f);
    // A wider window keeps the 1920-unit height and widens the canvas.
    canvas->Layout({2160.0f, 1920.0f});
    EXPECT_FLOAT_EQ(canvas->Size().x, 2160.0f);
    // The stretched width follows the canvas: 2160 - 40 = 2120.
    EXPECT_FLOAT_EQ(rect->Size().x, 2120.0f);
}

// The canvas walks its tree again only when the tree changed: each change
// made after a first layout shows in the next, as a walk of the new tree
// lays it out. Panels A and B are 200 and 400 units square; an item
// stretches across the top of its parent, 10 units in from each side.
TEST(CanvasLayoutTest, ALayoutAfterTheTreeChangedLaysOutTheNewTree) {
    struct Case {
        const char* what;
        // Changes the tree after the first layout; returns the object to measure.
        std::function<GameObject&(Engine&, GameObject& a, GameObject& b)> change;
        float width;
        // Its top edge in canvas units, up from the canvas centre.
        float top;
    };
    // The pivot lies on the anchored top edge at offset zero, so an item's origin is the middle of
    // its parent's top edge and its width is the parent's less 20.
    const auto item = [](Engine& engine, GameObject& parent, const char* name) -> GameObject& {
        GameObject& o = engine.scenes.CreateObject(name, &parent);
        auto* rect = o.AddComponent<RectTransform>();
        rect->anchorMin = {0.0f, 1.0f};
        rect->anchorMax = {1.0f, 1.0f};
        rect->pivot = {0.5f, 1.0f};
        rect->sizeDelta = {-20.0f, 30.0f};
        rect->SetAnchoredPosition({0.0f, 0.0f});
        return o;
    };
    const Case cases[] = {
        {"an object made in a panel",
         [&](Engine& engine, GameObject& a, GameObject&) -> GameObject& {
             // Panel A is centred on the canvas: 200 - 20 = 180 wide, with the top at 200 / 2 =
             // 100.
             return item(engine, a, "Made");
         },
         180.0f, 100.0f},
        {"an object moved to the other panel",
         [](Engine&, GameObject& a, GameObject& b) -> GameObject& {
             // First laid out in A at 180 wide, it has to take its numbers from B afterwards: 400
             // - 20 = 380, with the top at 400 / 2 = 200.
             GameObject& kept = *a.Child("Kept");
             kept.SetParent(&b, false);
             return kept;
         },
         380.0f, 200.0f},
        {"an object given a rectangle after its child was laid out",
         [](Engine&, GameObject&, GameObject& b) -> GameObject& {
             // Bare has no rectangle during the first layout. Once it has one of 60 by 60, its
             // child measures 60 - 20 = 40, with the top at 60 / 2 = 30. The child itself is not
             // touched, so the change has to reach it through its parent.
             GameObject& bare = *b.Child("Bare");
             bare.AddComponent<RectTransform>()->sizeDelta = {60.0f, 60.0f};
             return *bare.Child("Inner");
         },
         40.0f, 30.0f},
        {"a hidden child of a column shown",
         [](Engine&, GameObject& a, GameObject&) -> GameObject& {
             // The column gives its children its full width, so 200 is expected here and not 180.
             // First takes the 30 units below the top at 100, which puts Second at 70.
             GameObject& second = *a.Child("Column")->Child("Second");
             second.SetActive(true);
             return second;
         },
         200.0f, 70.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new engine for each case keeps one case's change to the tree out of the next.
        Engine engine;
        engine.screenSize = {1080.0f, 1920.0f};
        GameObject& canvasObject = engine.scenes.CreateObject("Canvas");
        auto* canvas = canvasObject.AddComponent<Canvas>();
        GameObject& a = engine.scenes.CreateObject("A", &canvasObject);
        a.AddComponent<RectTransform>()->sizeDelta = {200.0f, 200.0f};
        GameObject& b = engine.scenes.CreateObject("B", &canvasObject);
        b.AddComponent<RectTransform>()->sizeDelta = {400.0f, 400.0f};
        item(engine, a, "Kept");
        item(engine, engine.scenes.CreateObject("Bare", &b), "Inner");
        GameObject& column = engine.scenes.CreateObject("Column", &a);
        auto* columnRect = column.AddComponent<RectTransform>();
        // Stretched over the whole of A with nothing added, the column is 200 by 200 as well.
        columnRect->anchorMin = {0.0f, 0.0f};
        columnRect->anchorMax = {1.0f, 1.0f};
        columnRect->sizeDelta = {0.0f, 0.0f};
        column.AddComponent<VerticalLayout>();
        item(engine, column, "First");
        item(engine, column, "Second").SetActive(false);
        // This layout is needed for the test to mean anything: without it, the one after the
        // change would be the canvas's first and would walk the tree anyway.
        canvas->Layout(engine.screenSize);

        GameObject& measured = c.change(engine, a, b);
        canvas->Layout(engine.screenSize);
        EXPECT_FLOAT_EQ(measured.GetComponent<RectTransform>()->Size().x, c.width);
        // The item's origin is its top edge's middle.
        const Vec3 top = canvasObject.transform.InverseTransformPoint(
            measured.transform.TransformPoint({0.0f, 0.0f, 0.0f}));
        EXPECT_NEAR(top.y, c.top, 1e-3f);
    }
}

} // namespace
} // namespace platform

#include "platform/ui/UiEventSystem.h"

namespace platform {
namespace {

TEST_F(WidgetTest, AFieldFocusedFromCodeTakesTheTypedText) {
    UiEventSystem ui(engine);
    auto* first = engine.scenes.CreateObject("First").AddComponent<InputField>();
    auto* second = engine.scenes.CreateObject("Second").AddComponent<InputField>();
    second->onEndEdit.push_back(Bind("Textual"));
    // The focus is set without any click going through the event system, which still has to find
    // this field and hand it the text.
    second->ActivateInputField();
    engine.input.Text("名前");
    ui.Process();
    EXPECT_EQ(second->GetText(), "名前");
    EXPECT_EQ(first->GetText(), "");

    first->ActivateInputField();
    // Begins a new frame of input, so that the text of the frame before is not delivered again:
    // the first field must end up with "x" alone.
    engine.input.BeginFrame();
    engine.input.Text("x");
    ui.Process();
    EXPECT_EQ(first->GetText(), "x");
    EXPECT_FALSE(second->IsFocused());
    EXPECT_EQ(sink->texts, (std::vector<std::string>{"名前"}))
        << "the replaced field ended its edit";
}

} // namespace
} // namespace platform

namespace platform {
namespace {

TEST(RectTransformTest, AMoveByCodeBeforeTheFirstLayoutIsKept) {
    Engine engine;
    GameObject& canvas = engine.scenes.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    GameObject& moved = engine.scenes.CreateObject("Moved", &canvas);
    GameObject& still = engine.scenes.CreateObject("Still", &canvas);
    auto* a = moved.AddComponent<RectTransform>();
    auto* b = still.AddComponent<RectTransform>();
    a->SetAnchoredPosition({10.0f, 20.0f});
    // Both rectangles get the same anchored position, and this one's transform is then left alone.
    // It shows that the first layout still places an untouched rectangle from its anchored
    // position.
    b->SetAnchoredPosition({10.0f, 20.0f});
    // As a component's Awake would: park the panel far away before any layout.
    moved.transform.localPosition = {0.0f, -100000.0f, 0.0f};
    LayoutCanvases(engine);
    EXPECT_EQ(moved.transform.localPosition.y, -100000.0f);
    // The anchored position takes over the moved value instead of pulling the panel back to 20.
    // With the default anchors, it and the local position are the same number.
    EXPECT_EQ(a->AnchoredPosition().y, -100000.0f);
    EXPECT_EQ(still.transform.localPosition.y, 20.0f) << "the scene's position stays";
}

} // namespace
} // namespace platform
