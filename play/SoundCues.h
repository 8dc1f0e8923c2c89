// SPDX-License-Identifier: MIT
#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/ComponentRegistry.h"

#include <string_view>

namespace tileback {

class PatternTracer;
class TimeKeeper;

// Makes the round heard: a sound for each correct tile, each wrong tile and
// each completed pattern as the judging decides them, and, with a countdown
// (timeKeeper; the guided round has none), one when its last 10 s begin and
// one when the time is up. It plays them on the
// engine's sound service (platform::SoundService), which traces each one; an
// engine without the service stays silent. The round's rules never wait on a
// sound, so a muted or silent game plays the same round.
class SoundCues : public platform::Component {
public:
    static void Register(platform::ComponentRegistry& registry);

    void Awake() override;

    PatternTracer* patternTracer = nullptr;
    // Optional.
    TimeKeeper* timeKeeper = nullptr;

private:
    void Play(std::string_view name);
};

} // namespace tileback
