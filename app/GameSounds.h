// SPDX-License-Identifier: MIT
#pragma once

#include "platform/devices/MixerOutput.h"

#include <vector>

namespace tileback {

// The game's sounds, made by code when the game starts rather than shipped
// as recordings: short tones, chords and sweeps with soft edges, one for each
// name of play/SoundNames.h, at `rate` samples a second. The same every run;
// their peaks stay well under full scale, so a few at once do not clip.
std::vector<platform::SoundClip> MakeGameSounds(int rate = 48000);

} // namespace tileback
