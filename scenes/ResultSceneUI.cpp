#include "scenes/ResultSceneUI.h"

#include "platform/scene/Engine.h"
#include "platform/ui/Text.h"
#include "records/Storage.h"
#include "scenes/FadeManager.h"

namespace tileback {

void ResultSceneUI::Register(platform::ComponentRegistry& registry) {
    registry.Register<ResultSceneUI>("ResultSceneUI")
        .Field("fadeManager", &ResultSceneUI::fadeManager)
        .Field("scoreText", &ResultSceneUI::scoreText)
        .Field("bestText", &ResultSceneUI::bestText)
        .Method("OnClickReturnButton", &ResultSceneUI::OnClickReturnButton);
}

void ResultSceneUI::Awake() {
    RequireFadeManager(fadeManager, *this);
    platform::Engine& engine = GetEngine();
    const std::string score = Storage::Get(engine, "Score").value_or("0");
    if (scoreText) {
        scoreText->text = "Score: " + score;
    }
    if (bestText) {
        const GameSettings settings = StoredSettings(engine);
        bestText->text = std::to_string(settings.backNum) + "-back  ·  " +
                         std::to_string(settings.chain) + " tiles";
    }
    fadeManager->FadeIn(0.4f, platform::tween::Ease::InQuad);
}

void ResultSceneUI::Update() {
    if (GetEngine().input.KeyPressed("Escape")) {
        OnClickReturnButton();
    }
}

void ResultSceneUI::OnClickReturnButton() {
    fadeManager->FadeOutAndLoad(0.4f, platform::tween::Ease::InQuad, "Title");
}

} // namespace tileback
