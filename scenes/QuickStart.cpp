// SPDX-License-Identifier: MIT
#include "scenes/QuickStart.h"

#include "effects/FadeManager.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "records/HandedRounds.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "rules/GameSettings.h"
#include "settings/PlayerSettings.h"
#include "settings/Texts.h"
#include "store/Storage.h"

#include <string>

namespace tileback {

namespace {

// The remembered settings when they are among the menu's choices: only
// those can go to the ranking.
std::optional<GameSettings> Remembered(platform::Engine& engine) {
    const PlayerSettings& s = Settings::Of(engine).Current();
    // Both halves are needed; one remembered value alone gives no round to repeat.
    if (!s.lastChain || !s.lastBackNum) {
        return std::nullopt;
    }
    const GameSettings settings{*s.lastChain, *s.lastBackNum};
    return settings.IsMenuChoice() ? std::optional<GameSettings>(settings) : std::nullopt;
}

} // namespace

void QuickStart::Register(platform::ComponentRegistry& registry) {
    registry.Register<QuickStart>("QuickStart")
        .Field("fadeManager", &QuickStart::fadeManager)
        .Field("label", &QuickStart::label)
        .Field("startButton", &QuickStart::startButton)
        .Field("startBesidePosition", &QuickStart::startBesidePosition)
        .Field("startBesideSize", &QuickStart::startBesideSize)
        .Field("startLabel", &QuickStart::startLabel)
        .Field("startLabelBesideSize", &QuickStart::startLabelBesideSize, {1.0, 400.0})
        .Method("OnClickQuickStart", &QuickStart::OnClickQuickStart);
}

// Decides, as the scene loads, whether the button shows. The layout of "Start" is changed only
// past the early return, so without a remembered round it keeps its full place and size.
void QuickStart::Awake() {
    RequireFadeManager(fadeManager, *this);
    platform::Engine& engine = GetEngine();
    const std::optional<GameSettings> last = Remembered(engine);
    if (!last) {
        Object().SetActive(false);
        return;
    }
    // The label, the start button and its label are each optional and tested one by one.
    if (label) {
        label->text = Texts::TrFormat(engine, "Play {0} · {1}",
                                      {std::to_string(last->chain), std::to_string(last->backNum)});
    }
    if (startButton) {
        startButton->SetAnchoredPosition(startBesidePosition);
        startButton->sizeDelta = startBesideSize;
    }
    if (startLabel) {
        startLabel->fontSize = startLabelBesideSize;
    }
}

// Reads the remembered settings again instead of keeping those from Awake, so what is stored
// matches the settings at the moment of the tap.
void QuickStart::OnClickQuickStart() {
    platform::Engine& engine = GetEngine();
    const std::optional<GameSettings> last = Remembered(engine);
    // Tested before started_ is set, so a tap that finds no settings does not use up the one
    // start.
    if (started_ || !last) {
        return;
    }
    started_ = true;
    // A round from the server if its answer comes within the fade.
    HandedRounds::Ask(engine);
    // Both values are stored before the change of scene is asked for, so that they are in place
    // when "Main" loads.
    StoreChain(engine, last->chain);
    StoreBackNum(engine, last->backNum);
    fadeManager->FadeOutAndLoad(0.5f, platform::tween::Ease::InQuad, "Main");
}

} // namespace tileback
