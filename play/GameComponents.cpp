/*
 * Makes the game's component types known to the registry under the names and fields that scene
 * data uses.
 */
#include "play/GameComponents.h"

#include "board/Tile.h"
#include "play/GameController.h"
#include "play/GameInfoText.h"
#include "play/PatternTracer.h"
#include "play/ScoreLabel.h"
#include "play/ScoreManager.h"
#include "play/SliderUIController.h"
#include "play/TimeKeeper.h"
#include "records/Storage.h"
#include "scenes/FadeManager.h"
#include "scenes/MainSceneUI.h"
#include "scenes/ResultSceneUI.h"
#include "scenes/ScreenEffectManager.h"
#include "scenes/TitleSceneUI.h"

namespace tileback {

void RegisterGameComponents(platform::ComponentRegistry& registry) {
    // Storage is registered by name alone, with no fields bound here.
    registry.Register<Storage>("Storage");
    Tile::Register(registry);
    // The seven types of RegisterPlayComponents are listed here again, not taken from it, so a new
    // play type has to be added to both functions.
    ScoreManager::Register(registry);
    TimeKeeper::Register(registry);
    SliderUIController::Register(registry);
    PatternTracer::Register(registry);
    GameController::Register(registry);
    FadeManager::Register(registry);
    MainSceneUI::Register(registry);
    ScreenEffectManager::Register(registry);
    ScoreLabel::Register(registry);
    GameInfoText::Register(registry);
    TitleSceneUI::Register(registry);
    ResultSceneUI::Register(registry);
}

} // namespace tileback
