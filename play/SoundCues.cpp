// SPDX-License-Identifier: MIT
#include "play/SoundCues.h"

#include "platform/core/SoundService.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "play/PatternTracer.h"
#include "play/SoundNames.h"
#include "play/TimeKeeper.h"

#include <vector>

namespace tileback {

// Turns events of the round into named sounds. Awake hooks a lambda to each event it follows, and
// each lambda hands one fixed name to Play, which looks up the sound service. The component keeps
// no state beyond its two pointers, which Register exposes as scene fields and which must be set
// before Awake runs.
void SoundCues::Register(platform::ComponentRegistry& registry) {
    registry.Register<SoundCues>("SoundCues")
        .Field("patternTracer", &SoundCues::patternTracer)
        .Field("timeKeeper", &SoundCues::timeKeeper);
}

void SoundCues::Awake() {
    if (!patternTracer) {
        throw platform::SceneDataError(Object().Path() +
                                       ": SoundCues needs patternTracer set in the scene");
    }
    // The lambdas capture this, so they must not outlive the component; AddTo hands each
    // subscription to its object.
    patternTracer->onCorrectTouch
        .Subscribe([this](const int&) { Play(sound::kCorrect); })
        .AddTo(Object());
    patternTracer->onWrongTouch.Subscribe([this](const int&) { Play(sound::kWrong); }).AddTo(Object());
    patternTracer->onPatternBonus
        .Subscribe([this](const float&) { Play(sound::kPathComplete); })
        .AddTo(Object());
    // Added before the countdown starts (the controller starts it in Play), so
    // the countdown's snapshot of its listeners holds these.
    if (timeKeeper) {
        timeKeeper->FinalSeconds.Add([this] { Play(sound::kLastSeconds); }).AddTo(Object());
        timeKeeper->TimeUp.Add([this] { Play(sound::kTimeUp); }).AddTo(Object());
    }
}

void SoundCues::Play(std::string_view name) {
    // Looked up again on each call; a null result drops the sound without an error.
    if (platform::SoundService* sounds = GetEngine().services.Find<platform::SoundService>()) {
        sounds->Play(name);
    }
}

} // namespace tileback
