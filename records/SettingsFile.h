// SPDX-License-Identifier: MIT
#pragma once

#include "settings/PlayerSettings.h"

#include <string>

namespace platform {
class Engine;
}

namespace tileback {

// The player's settings on the device: DIR/storage/settings, a file of its
// own beside the data file and never in it, kept by the data file's rules
// (LocalStorage): UTF-8 with a byte-order mark, one compact JSON object such
// as {"volume":80,"mute":false,"language":"auto","reducedMotion":false,
// "colourCues":false,"lastChain":5,"lastBackNum":3}, replaced atomically
// under the data directory's lock. A file the game cannot read plays as the
// defaults with one line on stderr, and the next save keeps it aside as
// `settings.unreadable`. Main thread only.
class SettingsFile {
public:
    SettingsFile() = delete;

    // DIR/storage/settings; empty when there is no data directory.
    static std::string Path(platform::Engine& engine);
    // What the file holds, keys it lacks at their defaults; the defaults
    // when there is no file or it cannot be read.
    static PlayerSettings Read(platform::Engine& engine);
    // Replaces the file with `settings`.
    static void Write(platform::Engine& engine, const PlayerSettings& settings);

    // Fills the engine's Settings from the file, and from then on keeps the
    // file in step with them: a change is written once it has stood for
    // kQuietSeconds of game time (so that a slider dragged across is written
    // once, not at every step), when the next scene loads (Flush), and at
    // the latest when the engine ends.
    static void Keep(platform::Engine& engine);
    // Writes a change not yet written; nothing when there is none.
    static void Flush(platform::Engine& engine);
    // Writes a change that has stood long enough; the game calls it every frame.
    static void Poll(platform::Engine& engine);

    static constexpr double kQuietSeconds = 0.25;
};

} // namespace tileback
