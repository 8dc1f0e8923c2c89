// SPDX-License-Identifier: MIT
#include "scenes/TitleSceneUI.h"

#include "records/HandedRounds.h"

#include "platform/core/ParseInt.h"
#include "platform/rx/Rx.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneLoader.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "rules/GameSettings.h"
#include "store/Storage.h"
#include "effects/FadeManager.h"

namespace tileback {

namespace {

using platform::GameObject;
using platform::Vec3;
using platform::tween::Ease;

// Turns presses on the title menu into stored settings, slides between screens and scene changes.
// Awake checks the bound objects, finds the buttons by name and gathers the graphics of each
// screen, which the later fades use. A press in one of the three button lists enlarges its button,
// and the end of that tween starts the slide or the fade to another scene. The slides share
// isMoving, which turns away a second slide while one runs, and currentScreen, which changes when
// a slide ends. Screen 3 is a position without contents, so the per-screen lists hold three
// entries, 0 to 2.
constexpr int kScreens = 3;
constexpr float kPressedScale = 1.3f;
constexpr float kPressTime = 0.13f;

// Every component of type T on `object` and on its active descendants, depth first.
template <class T> void CollectActive(GameObject& object, std::vector<T*>& out) {
    // The active state of `object` itself is not tested, only that of its children; an inactive
    // child hides its whole subtree from the result.
    for (const auto& c : object.Components()) {
        if (auto* t = dynamic_cast<T*>(c.get())) {
            out.push_back(t);
        }
    }
    for (const auto& child : object.Children()) {
        if (child->ActiveSelf()) {
            CollectActive(*child, out);
        }
    }
}

// The decimal number of a button's argument, if it is one of `choices`; the
// bindings pass "2" to "6".
std::optional<int> ParseArgument(const std::string& text, SettingRange choices) {
    // With choices 2 to 4, "3" gives 3 and "7" gives no value. The click handlers index their
    // button lists with the result, so this range test is also their bounds check.
    const auto value =
        platform::ParseInt(text, {choices.min, choices.max}, platform::Sign::MinusAllowed);
    if (!value) {
        return std::nullopt;
    }
    return static_cast<int>(*value);
}

// Checks a number button's bound argument when the scene loads: a setting
// (the same check as --set) that is also one of the menu's choices.
std::function<std::string(const std::string&)> MenuChoice(const char* key, SettingRange choices) {
    // The lambda copies the pointer `key`, not its text, so the text must outlive the returned
    // function.
    return [key, choices](const std::string& arg) -> std::string {
        // An empty string means the argument is accepted; the general complaint about a setting
        // goes ahead of the menu's own.
        if (std::string complaint = GameSettings::Check(key, arg); !complaint.empty()) {
            return complaint;
        }
        if (!GameSettings::Parse(arg, choices)) {
            return std::string(key) + " on the menu is one of " + std::to_string(choices.min) +
                   " to " + std::to_string(choices.max);
        }
        return "";
    };
}

} // namespace

// The two methods that take a number also pass a MenuChoice check. It reports a bad argument with
// a message, whereas at a click ParseArgument's empty result just makes the handler return.
void TitleSceneUI::Register(platform::ComponentRegistry& registry) {
    registry.Register<TitleSceneUI>("TitleSceneUI")
        .Field("fadeManager", &TitleSceneUI::fadeManager)
        .Field("leftArrow", &TitleSceneUI::leftArrow)
        .Field("buttonArea", &TitleSceneUI::buttonArea)
        .Field("textArea", &TitleSceneUI::textArea)
        .Field("buttonElements", &TitleSceneUI::buttonElements)
        .Field("textElements", &TitleSceneUI::textElements)
        .Method("OnClickStartButton", &TitleSceneUI::OnClickStartButton)
        .Method("OnClickRankingButton", &TitleSceneUI::OnClickRankingButton)
        .Method("OnClickStatsButton", &TitleSceneUI::OnClickStatsButton)
        .Method("OnClickLeftArrow", &TitleSceneUI::OnClickLeftArrow)
        .Method("OnClickNumButton", &TitleSceneUI::OnClickNumButton,
                MenuChoice(GameSettings::kBackNumKey, GameSettings::kBackNumChoices))
        .Method("OnClickChainButton", &TitleSceneUI::OnClickChainButton,
                MenuChoice(GameSettings::kChainKey, GameSettings::kChainChoices));
}

void TitleSceneUI::Awake() {
    RequireFadeManager(fadeManager, *this);
    const std::string where = Object().Path() + ": TitleSceneUI: ";
    // The sizes must be exactly three because the loop below and FadeScreen index these lists with
    // 0 to 2.
    if (!leftArrow || !buttonArea || !textArea || buttonElements.size() != kScreens ||
        textElements.size() != kScreens) {
        throw platform::SceneDataError(where + "needs leftArrow, buttonArea, textArea and three "
                                               "buttonElements and textElements");
    }
    fadeManager->FadeIn(0.4f, Ease::InQuart);

    platform::Engine& engine = GetEngine();
    // Throws instead of returning null, so the button lists filled from it hold no null pointers
    // and the press code can use them unchecked.
    auto find = [&](const std::string& name) {
        GameObject* object = engine.scenes.Find(name);
        if (!object) {
            throw platform::SceneDataError(where + "the scene has no active object \"" + name +
                                           "\"");
        }
        return object;
    };
    BackNumButtons.clear();
    // Pushing in ascending order makes the index n minus the smallest choice: "BackNum2" lands at
    // 0 and "BackNum4" at 2. OnClickNumButton computes its index that way, and the chain list
    // follows the same rule.
    for (int n = GameSettings::kBackNumChoices.min; n <= GameSettings::kBackNumChoices.max; ++n) {
        BackNumButtons.push_back(find("BackNum" + std::to_string(n)));
    }
    LengthButtons.clear();
    for (int c = GameSettings::kChainChoices.min; c <= GameSettings::kChainChoices.max; ++c) {
        LengthButtons.push_back(find("Chain" + std::to_string(c)));
    }
    // The order matters: the handlers pass 0 for Start and 1 for Ranking.
    MenuButtons = {find("Start"), find("Ranking")};

    screenButtonImages.assign(kScreens, {});
    screenButtonTexts.assign(kScreens, {});
    screenTexts.assign(kScreens, nullptr);
    for (int i = 0; i < kScreens; ++i) {
        if (!buttonElements[i] || !textElements[i]) {
            throw platform::SceneDataError(where + "buttonElements and textElements need three "
                                                   "objects each");
        }
        // The lists are a snapshot of what is active now. A graphic activated or added later takes
        // no part in the fades.
        CollectActive(*buttonElements[i], screenButtonImages[i]);
        CollectActive(*buttonElements[i], screenButtonTexts[i]);
        // FadeScreen skips a null entry here, so a heading object may lack a Text.
        screenTexts[i] = textElements[i]->GetComponent<platform::Text>();
    }

    // The back key steps back while it is held, one screen a completed slide.
    platform::rx::EveryUpdate(engine.updateTicker)
        .Subscribe([this](const std::int64_t&) {
            // While a slide runs, currentScreen still names the screen being left, and SlideMenu
            // turns the repeated calls away. Held on screen 2, the key slides to 1, then to 0,
            // where the test fails.
            if (GetEngine().input.KeyHeld("Escape") && currentScreen > 0) {
                ResetAllButtonScale();
                SlideMenu(currentScreen - 1);
            }
        })
        .AddTo(Object());
}

void TitleSceneUI::OnClickStartButton() {
    // Asked now, the round is there before the chain and back number are chosen.
    HandedRounds::Ask(GetEngine());
    // The slide waits for the press tween to end, so the enlarged button is seen before it moves
    // away.
    AnimateButtonScale(MenuButtons, 0, [this] { SlideMenu(1); });
}

void TitleSceneUI::OnClickRankingButton() {
    AnimateButtonScale(MenuButtons, 1,
                       [this] { fadeManager->FadeOutAndLoad(0.4f, Ease::OutQuart, "Ranking"); });
}

void TitleSceneUI::OnClickStatsButton() {
    // No press animation here: the fade starts at once.
    fadeManager->FadeOutAndLoad(0.4f, Ease::OutQuart, "Stats");
}

void TitleSceneUI::OnClickLeftArrow() {
    ResetAllButtonScale();
    // On screen 0 this asks for -1, which SlideMenu ignores, as it does a click during a slide.
    SlideMenu(currentScreen - 1);
}

void TitleSceneUI::OnClickNumButton(const std::string& n) {
    const auto value = ParseArgument(n, GameSettings::kBackNumChoices);
    if (!value) {
        return;
    }
    // Stored before the animation starts, because TransSceneIfReady later looks for the key in the
    // store.
    SetBackNum(*value);
    AnimateButtonScale(BackNumButtons, *value - GameSettings::kBackNumChoices.min, [this] {
        // The slide and the scene fade start together, both lasting 0.5.
        SlideMenu(3);
        TransSceneIfReady();
    });
}

void TitleSceneUI::OnClickChainButton(const std::string& chain) {
    const auto value = ParseArgument(chain, GameSettings::kChainChoices);
    if (!value) {
        return;
    }
    SetChain(*value);
    // For "5" the index is 5 - 4 = 1, the "Chain5" button.
    AnimateButtonScale(LengthButtons, *value - GameSettings::kChainChoices.min,
                       [this] { SlideMenu(2); });
}

void TitleSceneUI::SetBackNum(int n) {
    StoreBackNum(GetEngine(), n);
}

void TitleSceneUI::SetChain(int length) {
    StoreChain(GetEngine(), length);
}

void TitleSceneUI::TransSceneIfReady() {
    platform::Engine& engine = GetEngine();
    // Tests that both keys are present, not what they hold. If either is absent, the scene does
    // not change.
    if (!Storage::Contains(engine, GameSettings::kChainKey) ||
        !Storage::Contains(engine, GameSettings::kBackNumKey)) {
        return;
    }
    fadeManager->FadeOutAndLoad(0.5f, Ease::InQuad, "Main");
}

void TitleSceneUI::ResetButtonScale(const std::vector<GameObject*>& buttonList) {
    for (GameObject* button : buttonList) {
        // A press animation still running would enlarge its button again.
        GetEngine().tweens.KillById(button);
        button->transform.localScale = {1.0f, 1.0f, 1.0f};
    }
}

// Used when stepping back: it clears the enlarged marks on all the lists, but leaves the stored
// settings as they are.
void TitleSceneUI::ResetAllButtonScale() {
    ResetButtonScale(BackNumButtons);
    ResetButtonScale(LengthButtons);
    ResetButtonScale(MenuButtons);
}

void TitleSceneUI::AnimateButtonScale(const std::vector<GameObject*>& buttonList, int index,
                                      std::function<void()> onComplete) {
    // Resetting the whole list first leaves one enlarged button at most, and makes this tween
    // start from scale 1. The button pointer serves as the tween's id, which is how
    // ResetButtonScale finds a tween to kill. `index` is not checked here; the callers must pass
    // one inside the list.
    ResetButtonScale(buttonList);
    GameObject* button = buttonList[static_cast<std::size_t>(index)];
    GetEngine()
        .tweens
        .To<Vec3>([button] { return button->transform.localScale; },
                  [button](Vec3 s) { button->transform.localScale = s; },
                  Vec3{kPressedScale, kPressedScale, kPressedScale}, kPressTime)
        .SetEase(Ease::InOutBack)
        .SetId(button)
        .SetLink(button)
        .OnComplete([onComplete = std::move(onComplete)] {
            if (onComplete) {
                onComplete();
            }
        });
}

void TitleSceneUI::SlideMenu(int screen) {
    // Nothing lies left of screen 0 (the arrow is hidden there).
    if (isMoving || screen < 0) {
        return;
    }
    // Set before the tween and cleared in its completion. A request that arrives in between is
    // dropped, not queued.
    isMoving = true;
    // Follows the target screen, so the arrow changes as the slide starts.
    leftArrow->SetActive(screen > 0);
    const Vec3 fromPosition = buttonArea->transform.localPosition;
    Vec3 textAreaPos = textArea->transform.localPosition;
    GameObject* buttons = buttonArea;
    GameObject* texts = textArea;
    GetEngine()
        .tweens
        .FromTo<Vec3>(
            [buttons, texts, textAreaPos](Vec3 p) mutable {
                buttons->transform.localPosition = p;
                // The text area moves opposite to the buttons and keeps its own y and z. For
                // screen 2 the buttons end at x = 2 * -1200 = -2400 and the texts at 2400.
                textAreaPos.x = -p.x;
                texts->transform.localPosition = textAreaPos;
            },
            fromPosition,
            Vec3{static_cast<float>(screen) * -kScreenWidth, fromPosition.y, fromPosition.z},
            kAnimateTime)
        .SetEase(Ease::InOutExpo)
        .SetLink(&Object())
        .OnComplete([this, screen] {
            isMoving = false;
            currentScreen = screen;
        });
    // currentScreen is still the old screen here, since the completion above sets it later; this
    // fades out the screen being left.
    FadeScreen(currentScreen, 0.0f);
    if (screen != 3) {
        FadeScreen(screen, 1.0f);
    }
}

void TitleSceneUI::FadeScreen(int screen, float alpha) {
    // Lets SlideMenu pass screen 3 as the one being left, which has no entry in the lists.
    if (screen < 0 || screen >= kScreens) {
        return;
    }
    std::vector<platform::Graphic*> graphics;
    for (platform::Image* image : screenButtonImages[static_cast<std::size_t>(screen)]) {
        graphics.push_back(image);
    }
    for (platform::Text* text : screenButtonTexts[static_cast<std::size_t>(screen)]) {
        graphics.push_back(text);
    }
    if (platform::Text* heading = screenTexts[static_cast<std::size_t>(screen)]) {
        graphics.push_back(heading);
    }
    // Each graphic has its own tween linked to its own object. Only the alpha changes; the objects
    // stay active.
    for (platform::Graphic* g : graphics) {
        GetEngine()
            .tweens
            .To<float>([g] { return g->color.a; }, [g](float a) { g->color.a = a; }, alpha,
                       kAnimateTime)
            .SetLink(&g->Object());
    }
}

} // namespace tileback
