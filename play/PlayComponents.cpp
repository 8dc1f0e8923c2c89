// SPDX-License-Identifier: MIT
#include "play/PlayComponents.h"

#include "board/BoardComponents.h"
#include "effects/EffectComponents.h"
#include "store/Storage.h"

#include "play/BoardCursor.h"
#include "play/FeedbackCues.h"
#include "play/GameController.h"
#include "play/GameInfoText.h"
#include "play/MainSceneUI.h"
#include "play/PatternTracer.h"
#include "play/RoundPause.h"
#include "play/ScoreLabel.h"
#include "play/ScoreManager.h"
#include "play/SliderUIController.h"
#include "play/SoundCues.h"
#include "play/TimeKeeper.h"

namespace tileback {

// Each class hands over its own name and fields, so a new play component has to be added here
// before scene data can use it.
void RegisterPlayComponents(platform::ComponentRegistry& registry) {
    ScoreManager::Register(registry);
    TimeKeeper::Register(registry);
    SliderUIController::Register(registry);
    PatternTracer::Register(registry);
    GameController::Register(registry);
    ScoreLabel::Register(registry);
    GameInfoText::Register(registry);
    MainSceneUI::Register(registry);
    FeedbackCues::Register(registry);
    SoundCues::Register(registry);
    RoundPause::Register(registry);
    BoardCursor::Register(registry);
}

// Already includes the play components through the nested call, so calling RegisterPlayComponents
// on the same registry as well would register those types twice. Storage belongs here because the
// tracer and the score manager both read stored settings in Awake.
void RegisterRoundComponents(platform::ComponentRegistry& registry) {
    Storage::Register(registry);
    RegisterBoardComponents(registry);
    RegisterEffectComponents(registry);
    RegisterPlayComponents(registry);
}

} // namespace tileback
