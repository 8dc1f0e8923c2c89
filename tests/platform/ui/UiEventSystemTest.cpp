// SPDX-License-Identifier: MIT
#include "platform/ui/UiEventSystem.h"

#include "platform/core/Random.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerHandler.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/UiComponents.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace platform {
namespace {

struct UiFrame;

// Takes presses and notes, in the frame's list, which object took which
// pointer; then runs its own action and the frame's.
struct PressLog : Component, PointerHandler {
    UiFrame* frame = nullptr;
    std::function<void()> onPress;
    bool WantsPress() const override { return true; }
    void OnPointerDown(const PointerEventData& e) override;
};

// A canvas on the default 540 x 960 screen (half a pixel a canvas unit), with
// a button in its top left corner whose press runs the case's change.
struct UiFrame {
    static constexpr Vec2 kButton{40.0f, 40.0f};
    // The screen's centre, where the objects of the cases overlap.
    static constexpr Vec2 kCentre{270.0f, 480.0f};

    Engine engine;
    UiEventSystem ui{engine};
    GameObject& canvas = engine.scenes.CreateObject("Canvas");
    std::vector<std::string> log;
    // Run on every press, with the object pressed and where.
    std::function<void(GameObject&, Vec2)> onEveryPress;

    // Scenes are loaded from `sceneDir`.
    explicit UiFrame(const std::string& sceneDir = "scenes-data") : engine(1, sceneDir) {
        RegisterUiComponents(engine.registry);
        canvas.AddComponent<Canvas>();
        canvas.AddComponent<RectTransform>();
        // Laid out now, so that objects placed on a pixel stay there.
        LayoutCanvases(engine);
    }

    // An object on `parent` that catches pointers over its 100 canvas units
    // square (50 pixels) around the screen point `at`.
    GameObject& Target(const std::string& name, GameObject& parent, Vec2 at = kCentre) {
        GameObject& o = engine.scenes.CreateObject(name, &parent);
        o.AddComponent<RectTransform>();
        o.AddComponent<Image>();
        o.AddComponent<PressLog>()->frame = this;
        o.transform.SetPosition({at.x, at.y, 0.0f});
        return o;
    }

    GameObject& Button(std::function<void()> change) {
        GameObject& button = Target("Button", canvas, kButton);
        button.GetComponent<PressLog>()->onPress = std::move(change);
        return button;
    }

    // One frame in which finger 1 presses the button and then finger 2
    // presses the centre.
    void PressButtonThenCentre() {
        engine.input.BeginFrame();
        engine.input.FingerDown(1, kButton);
        engine.input.FingerDown(2, kCentre);
        ui.Process();
    }
};

void PressLog::OnPointerDown(const PointerEventData& e) {
    // The action may end this object (a scene loaded at once).
    UiFrame* f = frame;
    GameObject& object = Object();
    f->log.push_back(object.Name() + ":" + std::to_string(e.pointerId));
    if (onPress) {
        const std::function<void()> action = onPress;
        action();
    }
    if (f->onEveryPress) {
        f->onEveryPress(object, e.position);
    }
}

// Whatever the button's press changed in the UI is what the second finger,
// in the same frame, finds under it: as if the UI were looked at afresh.
TEST(UiEventSystemTest, AChangeMadeByAPressShowsToTheNextPointerOfTheFrame) {
    struct Case {
        const char* what;
        // Builds the case's objects and gives the change the press makes.
        std::function<std::function<void()>(UiFrame&)> arrange;
        // The press finger 2 lands, or "" when none does.
        const char* press;
        // Whether the UI holds finger 2 (so the world does not see it).
        bool held;
    };
    const Case cases[] = {
        {"an object made over another",
         [](UiFrame& t) {
             t.Target("Back", t.canvas);
             return [&t] { t.Target("Made", t.canvas); };
         },
         "Made:2", true},
        {"an object made inside a hidden panel",
         [](UiFrame& t) {
             t.Target("Back", t.canvas);
             GameObject& panel = t.engine.scenes.CreateObject("Panel", &t.canvas);
             panel.SetActive(false);
             return [&t, &panel] { t.Target("Made", panel); };
         },
         "Back:2", true},
        {"a template copy made over another",
         [](UiFrame& t) {
             t.Target("Back", t.canvas);
             return [&t] {
                 const Template copy{std::make_shared<const nlohmann::json>(nlohmann::json::parse(
                                         R"({"name": "Made", "components": [
                                               {"type": "RectTransform"}, {"type": "Image"}]})")),
                                     "test"};
                 GameObject& made = t.engine.scenes.Instantiate(copy, &t.canvas);
                 made.AddComponent<PressLog>()->frame = &t;
                 made.transform.SetPosition({UiFrame::kCentre.x, UiFrame::kCentre.y, 0.0f});
             };
         },
         "Made:2", true},
        // A scroll view hides, and so does not hit, what lies outside it.
        {"an object made in a scroll view, outside its view",
         [](UiFrame& t) {
             t.Target("Back", t.canvas);
             GameObject& view = t.engine.scenes.CreateObject("View", &t.canvas);
             view.AddComponent<RectTransform>();
             view.AddComponent<ScrollView>();
             view.transform.SetPosition({400.0f, 800.0f, 0.0f});
             GameObject& content = t.engine.scenes.CreateObject("Content", &view);
             return [&t, &content] { t.Target("Made", content); };
         },
         "Back:2", true},
        {"an object made in a scroll view, inside its view",
         [](UiFrame& t) {
             t.Target("Back", t.canvas);
             GameObject& view = t.engine.scenes.CreateObject("View", &t.canvas);
             view.AddComponent<RectTransform>();
             view.AddComponent<ScrollView>();
             view.transform.SetPosition({UiFrame::kCentre.x, UiFrame::kCentre.y, 0.0f});
             GameObject& content = t.engine.scenes.CreateObject("Content", &view);
             return [&t, &content] { t.Target("Made", content); };
         },
         "Made:2", true},
        {"an object made inside another, over it",
         [](UiFrame& t) {
             GameObject& back = t.Target("Back", t.canvas);
             return [&t, &back] { t.Target("Made", back); };
         },
         "Made:2", true},
        {"an object shown",
         [](UiFrame& t) {
             t.Target("Back", t.canvas);
             GameObject& front = t.Target("Front", t.canvas);
             front.SetActive(false);
             return [&front] { front.SetActive(true); };
         },
         "Front:2", true},
        {"an object hidden",
         [](UiFrame& t) {
             t.Target("Back", t.canvas);
             GameObject& front = t.Target("Front", t.canvas);
             return [&front] { front.SetActive(false); };
         },
         "Back:2", true},
        {"the only object hidden",
         [](UiFrame& t) {
             GameObject& only = t.Target("Only", t.canvas);
             return [&only] { only.SetActive(false); };
         },
         "", false},
        // A destroyed object stays in the tree until the frame ends: it still
        // covers what lies under it, but takes no press.
        {"an object destroyed",
         [](UiFrame& t) {
             t.Target("Back", t.canvas);
             GameObject& front = t.Target("Front", t.canvas);
             return [&t, &front] { t.engine.scenes.Destroy(front); };
         },
         "", true},
        {"an object made and destroyed",
         [](UiFrame& t) {
             t.Target("Back", t.canvas);
             return [&t] { t.engine.scenes.Destroy(t.Target("Made", t.canvas)); };
         },
         "", true},
        {"the back object brought to the front",
         [](UiFrame& t) {
             GameObject& back = t.Target("Back", t.canvas);
             t.Target("Front", t.canvas);
             return [&back] { back.SetSiblingIndex(1); };
         },
         "Back:2", true},
        {"the front object moved into a hidden panel",
         [](UiFrame& t) {
             t.Target("Back", t.canvas);
             GameObject& panel = t.engine.scenes.CreateObject("Panel", &t.canvas);
             panel.SetActive(false);
             GameObject& front = t.Target("Front", t.canvas);
             return [&front, &panel] { front.SetParent(&panel); };
         },
         "Back:2", true},
        {"the back object moved into a panel in front",
         [](UiFrame& t) {
             GameObject& back = t.Target("Back", t.canvas);
             t.Target("Front", t.canvas);
             GameObject& panel = t.engine.scenes.CreateObject("Panel", &t.canvas);
             return [&back, &panel] { back.SetParent(&panel); };
         },
         "Back:2", true},
        {"an image given to an object in front",
         [](UiFrame& t) {
             t.Target("Back", t.canvas);
             GameObject& front = t.engine.scenes.CreateObject("Front", &t.canvas);
             front.AddComponent<RectTransform>();
             front.AddComponent<PressLog>()->frame = &t;
             front.transform.SetPosition({UiFrame::kCentre.x, UiFrame::kCentre.y, 0.0f});
             return [&front] { front.AddComponent<Image>(); };
         },
         "Front:2", true},
        {"an object in front made visible by its colour",
         [](UiFrame& t) {
             t.Target("Back", t.canvas);
             auto* front = t.Target("Front", t.canvas).GetComponent<Image>();
             front->color.a = 0.0f;
             return [front] { front->color.a = 1.0f; };
         },
         "Front:2", true},
        {"an object in front made clear",
         [](UiFrame& t) {
             t.Target("Back", t.canvas);
             auto* front = t.Target("Front", t.canvas).GetComponent<Image>();
             return [front] { front->color.a = 0.0f; };
         },
         "Back:2", true},
        {"an object made on a root that is no canvas",
         [](UiFrame& t) {
             return [&t] {
                 GameObject& world = t.engine.scenes.CreateObject("World");
                 t.Target("Made", world);
             };
         },
         "", false},
        {"a canvas made over the others",
         [](UiFrame& t) {
             t.Target("Back", t.canvas);
             return [&t] {
                 GameObject& top = t.engine.scenes.CreateObject("Top");
                 top.AddComponent<Canvas>()->sortingOrder = 1;
                 top.AddComponent<RectTransform>();
                 // Not laid out before the next frame: its units are pixels.
                 t.Target("Made", top);
             };
         },
         "Made:2", true},
        // The new scene's canvas covers the screen with an image that takes
        // no press.
        {"a scene loaded at once",
         [](UiFrame& t) {
             t.Target("Back", t.canvas);
             return [&t] { t.engine.scenes.LoadSceneNow("Next"); };
         },
         "", true},
        {"the canvas hidden",
         [](UiFrame& t) {
             t.Target("Back", t.canvas);
             return [&t] { t.canvas.SetActive(false); };
         },
         "", false},
    };
    const testing::TempDirectory scenes;
    std::ofstream(scenes / "Next.json") << R"({"objects": [{"name": "Canvas",
        "components": [{"type": "Canvas"}, {"type": "RectTransform"}],
        "children": [{"name": "Cover", "components": [
            {"type": "RectTransform", "sizeDelta": [4000, 4000]}, {"type": "Image"}]}]}]})";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UiFrame t(scenes.Path().string());
        t.Button(c.arrange(t));
        t.PressButtonThenCentre();
        const std::vector<std::string> expected =
            *c.press ? std::vector<std::string>{"Button:1", c.press}
                     : std::vector<std::string>{"Button:1"};
        EXPECT_EQ(t.log, expected);
        EXPECT_EQ(t.ui.Holds(2), c.held);
    }
}

// Many presses in one frame, each changing the tree at random as a handler
// may (showing, hiding, moving, re-ordering, making objects, clipping,
// clearing, raising a canvas): every pointer's press goes to what a walk of
// the tree, as it stands by then, finds under it.
TEST(UiEventSystemTest, EachPressOfAFrameOfChangesGoesToWhatAWalkOfTheTreeFinds) {
    UiFrame t;
    Random random(7);
    auto point = [&random] {
        return Vec2{static_cast<float>(180 * random.Range(1, 3)) + random.Value() * 30.0f,
                    static_cast<float>(320 * random.Range(1, 3)) + random.Value() * 30.0f};
    };
    auto place = [&point](GameObject& o) {
        const Vec2 at = point();
        o.transform.SetPosition({at.x, at.y, 0.0f});
    };
    // A second canvas, under the first until its sorting order changes.
    GameObject& other = t.engine.scenes.CreateObject("Other");
    Canvas* otherCanvas = other.AddComponent<Canvas>();
    otherCanvas->sortingOrder = -1;
    other.AddComponent<RectTransform>();
    LayoutCanvases(t.engine);
    // Behind everything, so that every press lands on something and is checked.
    GameObject& ground = t.Target("Ground", t.canvas);
    ground.GetComponent<RectTransform>()->sizeDelta = {1080.0f, 1920.0f};
    ground.transform.SetPosition({UiFrame::kCentre.x, UiFrame::kCentre.y, 0.0f});

    std::vector<GameObject*> objects{&t.canvas, &other};
    // Mostly targets; else a panel, with a rectangle or without.
    auto make = [&](GameObject& parent) {
        const std::string name = "O" + std::to_string(objects.size());
        const int kind = random.Range(0, 6);
        GameObject& o =
            kind > 1 ? t.Target(name, parent) : t.engine.scenes.CreateObject(name, &parent);
        if (kind == 1) {
            o.AddComponent<RectTransform>();
        }
        place(o);
        objects.push_back(&o);
    };
    for (int i = 0; i < 40; ++i) {
        make(*objects[static_cast<std::size_t>(random.Range(0, static_cast<int>(objects.size())))]);
    }

    int checked = 0;
    t.onEveryPress = [&](GameObject& pressed, Vec2 at) {
        Graphic* walked = t.ui.Raycast(at);
        EXPECT_EQ(walked ? &walked->Object() : nullptr, &pressed)
            << "press at " << at.x << ", " << at.y;
        ++checked;
        GameObject& o =
            *objects[static_cast<std::size_t>(random.Range(2, static_cast<int>(objects.size())))];
        GameObject& p =
            *objects[static_cast<std::size_t>(random.Range(0, static_cast<int>(objects.size())))];
        switch (random.Range(0, 9)) {
        case 0:
            o.SetActive(!o.ActiveSelf());
            break;
        case 1:
            o.SetSiblingIndex(random.Range(0, 4));
            break;
        case 2:
            // Never into its own subtree.
            for (const GameObject* q = &p; q; q = q->Parent()) {
                if (q == &o) {
                    return;
                }
            }
            o.SetParent(&p);
            break;
        case 3:
            make(p);
            break;
        case 4:
            place(o);
            break;
        case 5:
            if (!o.GetComponent<Graphic>() && o.GetComponent<RectTransform>()) {
                o.AddComponent<PressLog>()->frame = &t;
                o.AddComponent<Image>();
            }
            break;
        case 6:
            if (auto* image = o.GetComponent<Image>()) {
                image->color.a = image->color.a > 0.0f ? 0.0f : 1.0f;
            }
            break;
        case 7:
            if (auto* rect = o.GetComponent<RectTransform>(); rect && random.Range(0, 4) == 0) {
                rect->sizeDelta = {300.0f, 300.0f};
                o.AddComponent<ScrollView>();
            }
            break;
        case 8:
            otherCanvas->sortingOrder = -otherCanvas->sortingOrder;
            break;
        }
    };
    constexpr int kFrames = 10;
    constexpr int kFingers = 100;
    for (int frame = 0; frame < kFrames; ++frame) {
        t.engine.input.BeginFrame();
        for (int finger = 0; finger < kFingers; ++finger) {
            t.engine.input.FingerDown(frame * kFingers + finger, point());
        }
        t.ui.Process();
        t.engine.input.BeginFrame();
        for (int finger = 0; finger < kFingers; ++finger) {
            t.engine.input.FingerUp(frame * kFingers + finger, {0.0f, 0.0f});
        }
        t.ui.Process();
    }
    EXPECT_EQ(checked, kFrames * kFingers);
}

} // namespace
} // namespace platform

namespace platform {
namespace {

// What the game changes between frames (showing, hiding, moving, making and
// ending objects, switching whether graphics take pointers, raising a
// canvas, or nothing at all for some frames) shows in the next frame: every
// press goes to what a walk of the tree finds under it.
TEST(UiEventSystemTest, PressesAfterChangesBetweenFramesGoToWhatAWalkOfTheTreeFinds) {
    UiFrame t;
    Random random(11);
    auto point = [&random] {
        return Vec2{static_cast<float>(180 * random.Range(1, 3)) + random.Value() * 30.0f,
                    static_cast<float>(320 * random.Range(1, 3)) + random.Value() * 30.0f};
    };
    GameObject& other = t.engine.scenes.CreateObject("Other");
    Canvas* otherCanvas = other.AddComponent<Canvas>();
    otherCanvas->sortingOrder = -1;
    other.AddComponent<RectTransform>();
    LayoutCanvases(t.engine);
    GameObject& ground = t.Target("Ground", t.canvas);
    ground.GetComponent<RectTransform>()->sizeDelta = {1080.0f, 1920.0f};
    ground.transform.SetPosition({UiFrame::kCentre.x, UiFrame::kCentre.y, 0.0f});

    std::vector<GameObject*> objects{&t.canvas, &other};
    auto make = [&](GameObject& parent) {
        GameObject& o = t.Target("O" + std::to_string(objects.size()), parent, point());
        objects.push_back(&o);
    };
    for (int i = 0; i < 30; ++i) {
        make(*objects[static_cast<std::size_t>(random.Range(0, static_cast<int>(objects.size())))]);
    }
    // Between frames: none to three changes.
    auto change = [&] {
        const int count = random.Range(0, 4);
        for (int i = 0; i < count; ++i) {
            auto pick = [&](int from) -> GameObject& {
                return *objects[static_cast<std::size_t>(
                    random.Range(from, static_cast<int>(objects.size())))];
            };
            GameObject& o = pick(2);
            GameObject& p = pick(0);
            switch (random.Range(0, 8)) {
            case 0:
                o.SetActive(!o.ActiveSelf());
                break;
            case 1:
                o.SetSiblingIndex(random.Range(0, 4));
                break;
            case 2: {
                bool inside = false;
                for (const GameObject* q = &p; q; q = q->Parent()) {
                    inside = inside || q == &o;
                }
                if (!inside) {
                    o.SetParent(&p);
                }
                break;
            }
            case 3:
                make(p);
                break;
            case 4: {
                const Vec2 at = point();
                o.transform.SetPosition({at.x, at.y, 0.0f});
                break;
            }
            case 5:
                if (auto* image = o.GetComponent<Image>()) {
                    image->raycastTarget = !image->raycastTarget;
                }
                break;
            case 6:
                otherCanvas->sortingOrder = -otherCanvas->sortingOrder;
                break;
            case 7:
                // Ended with its subtree at the end of the frame.
                t.engine.scenes.Destroy(o);
                std::erase_if(objects, [](GameObject* g) { return g->IsDestroyed(); });
                t.engine.scenes.FinishFrame();
                break;
            }
        }
    };
    int checked = 0;
    t.onEveryPress = [&](GameObject& pressed, Vec2 at) {
        Graphic* walked = t.ui.Raycast(at);
        EXPECT_EQ(walked ? &walked->Object() : nullptr, &pressed)
            << "press at " << at.x << ", " << at.y;
        ++checked;
    };
    constexpr int kFrames = 60;
    constexpr int kFingers = 12;
    int finger = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
        change();
        t.engine.input.BeginFrame();
        for (int i = 0; i < kFingers; ++i) {
            t.engine.input.FingerDown(finger + i, point());
        }
        t.ui.Process();
        change();
        t.engine.input.BeginFrame();
        for (int i = 0; i < kFingers; ++i) {
            t.engine.input.FingerUp(finger + i, {0.0f, 0.0f});
        }
        t.ui.Process();
        finger += kFingers;
    }
    EXPECT_EQ(checked, kFrames * kFingers);
}

// A graphic switched to take pointers by a press takes them from the next
// frame, however the frame before kept its targets.
TEST(UiEventSystemTest, AGraphicSwitchedOnByAPressTakesPointersFromTheNextFrame) {
    UiFrame t;
    t.Target("Back", t.canvas);
    auto* front = t.Target("Front", t.canvas).GetComponent<Image>();
    front->raycastTarget = false;
    t.Button([front] { front->raycastTarget = true; });
    // A frame with a press elsewhere, so that the frames after keep their targets.
    t.engine.input.BeginFrame();
    t.engine.input.FingerDown(9, {500.0f, 900.0f});
    t.ui.Process();
    t.PressButtonThenCentre();
    EXPECT_EQ(t.log, (std::vector<std::string>{"Button:1", "Back:2"}));
    t.engine.input.BeginFrame();
    t.engine.input.FingerUp(1, UiFrame::kButton);
    t.engine.input.FingerUp(2, UiFrame::kCentre);
    t.ui.Process();
    t.engine.input.BeginFrame();
    t.engine.input.FingerDown(3, UiFrame::kCentre);
    t.ui.Process();
    EXPECT_EQ(t.log, (std::vector<std::string>{"Button:1", "Back:2", "Front:3"}));
}

} // namespace
} // namespace platform
