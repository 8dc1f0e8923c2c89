// SPDX-License-Identifier: MIT
#pragma once

#include "protocol/RoundRecord.h"

#include <optional>
#include <string>

namespace tileback {

class RoundScenes;

// How quick and how precise a round's player was, measured while its record
// is replayed: what a replay cannot refuse but a ranking may want to look
// at, since a program that reads the board plays faster and more exactly
// than a hand can.
struct RoundMeasures {
    // The score the replay came to.
    int score = 0;
    // Patterns whose first tile was traced, and of those the ones traced
    // sooner than HumanLimits::quickStartSeconds after the pattern became the
    // one to trace (play began, or the pattern before it was completed).
    int starts = 0;
    int quickStarts = 0;
    // Steps in which a pointer held down moved further than
    // HumanLimits::jumpTiles tiles (centre to centre).
    int jumps = 0;
    // Pointer positions (presses, moves, releases), and those exactly on a
    // tile's centre.
    int positions = 0;
    int onCentre = 0;
    // How long the round lasted: its steps.
    double seconds = 0.0;
};

// Where measuring draws the line.
struct HumanLimits {
    double quickStartSeconds = 0.150;
    double jumpTiles = 3.0;
};

// Replays a well-formed record on the scene data of `scenesDir` and measures
// it; nothing when its round does not end within its steps.
std::optional<RoundMeasures> MeasureRound(const protocol::RoundRecord& record,
                                          const std::string& scenesDir, HumanLimits limits = {});
// The same on scene data read ahead: nothing is read or parsed.
std::optional<RoundMeasures> MeasureRound(const protocol::RoundRecord& record,
                                          const RoundScenes& scenes, HumanLimits limits = {});

} // namespace tileback
