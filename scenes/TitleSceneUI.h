// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Disposable.h"
#include "platform/scene/Component.h"
#include "platform/scene/ComponentRegistry.h"

#include <functional>
#include <string>
#include <vector>

namespace platform {
class GameObject;
class Image;
class Text;
} // namespace platform

namespace tileback {

class FadeManager;

// The title menu, the hub of the game: a row of screens side by side in one
// button area and one mirrored text area, 1200 canvas units apart. Screen 0
// offers "Start" and "Ranking"; "Start" slides to screen 1, the chain
// lengths "Chain4" to "Chain6"; a chain length slides to screen 2, the back
// numbers "BackNum2" to "BackNum4"; a back number slides the menu away
// (screen 3) while the scene fades out to "Main". Each choice is written
// into the scene-shared store at the press. The left arrow, and the back key
// held down, step back one screen per completed slide. A pressed button stays
// enlarged, marking the choice, until another press in its list.
class TitleSceneUI : public platform::Component {
public:
    static void Register(platform::ComponentRegistry& registry);

    // How far apart the screens are, in canvas units.
    static constexpr float kScreenWidth = 1200.0f;
    static constexpr float kAnimateTime = 0.5f;

    void Awake() override;

    void OnClickStartButton();
    void OnClickRankingButton();
    // Fades out to the statistics screen.
    void OnClickStatsButton();
    void OnClickLeftArrow();
    // `n` is "2", "3" or "4", from the button's binding.
    void OnClickNumButton(const std::string& n);
    // `chain` is "4", "5" or "6", from the button's binding.
    void OnClickChainButton(const std::string& chain);

    // The screen at rest; changes only when a slide completes.
    int CurrentScreen() const { return currentScreen; }
    bool IsMoving() const { return isMoving; }

    FadeManager* fadeManager = nullptr;
    platform::GameObject* leftArrow = nullptr;
    platform::GameObject* buttonArea = nullptr;
    platform::GameObject* textArea = nullptr;
    // One per screen 0 to 2: the group of its buttons, and its heading.
    std::vector<platform::GameObject*> buttonElements;
    std::vector<platform::GameObject*> textElements;

    // Found by name at load: index N - 2, L - 4, and Start, Ranking.
    std::vector<platform::GameObject*> BackNumButtons;
    std::vector<platform::GameObject*> LengthButtons;
    std::vector<platform::GameObject*> MenuButtons;
    std::vector<std::vector<platform::Image*>> screenButtonImages;
    std::vector<std::vector<platform::Text*>> screenButtonTexts;
    std::vector<platform::Text*> screenTexts;

private:
    void SetBackNum(int n);
    void SetChain(int length);
    void TransSceneIfReady();
    void ResetButtonScale(const std::vector<platform::GameObject*>& buttonList);
    void ResetAllButtonScale();
    void AnimateButtonScale(const std::vector<platform::GameObject*>& buttonList, int index,
                            std::function<void()> onComplete);
    void SlideMenu(int screen);
    // Every graphic of screen `screen` (buttons, their labels, its heading) to `alpha`.
    void FadeScreen(int screen, float alpha);

    int currentScreen = 0;
    bool isMoving = false;
};

} // namespace tileback
