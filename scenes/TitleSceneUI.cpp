#include "scenes/TitleSceneUI.h"

#include "platform/scene/Engine.h"
#include "platform/ui/Image.h"
#include "records/Storage.h"
#include "scenes/FadeManager.h"

namespace tileback {

namespace {
const platform::Color kChosen{0.18f, 0.62f, 0.95f, 1.0f};
const platform::Color kIdle{0.16f, 0.18f, 0.25f, 1.0f};
} // namespace

void TitleSceneUI::Register(platform::ComponentRegistry& registry) {
    registry.Register<TitleSceneUI>("TitleSceneUI")
        .Field("fadeManager", &TitleSceneUI::fadeManager)
        .Method("OnClickChainButton", &TitleSceneUI::OnClickChainButton)
        .Method("OnClickNumButton", &TitleSceneUI::OnClickNumButton);
}

void TitleSceneUI::Awake() {
    RequireFadeManager(fadeManager, *this);
    fadeManager->FadeIn(0.4f, platform::tween::Ease::InQuart);
    MarkChoices();
}

void TitleSceneUI::MarkChoices() {
    const int chain = StoredSettings(GetEngine()).chain;
    for (int c = GameSettings::kChainChoices.min; c <= GameSettings::kChainChoices.max; ++c) {
        if (auto* button = GetEngine().scenes.Find("Chain" + std::to_string(c))) {
            if (auto* image = button->GetComponent<platform::Image>()) {
                image->color = c == chain ? kChosen : kIdle;
            }
        }
    }
}

void TitleSceneUI::OnClickChainButton(const std::string& chain) {
    if (leaving_) {
        return;
    }
    Storage::Set(GetEngine(), GameSettings::kChainKey, chain);
    MarkChoices();
}

void TitleSceneUI::OnClickNumButton(const std::string& n) {
    if (leaving_) {
        return;
    }
    leaving_ = true;
    if (!Storage::Contains(GetEngine(), GameSettings::kChainKey)) {
        StoreChain(GetEngine(), GameSettings::kDefaultChain);
    }
    Storage::Set(GetEngine(), GameSettings::kBackNumKey, n);
    fadeManager->FadeOutAndLoad(0.5f, platform::tween::Ease::InQuad, "Main");
}

} // namespace tileback
