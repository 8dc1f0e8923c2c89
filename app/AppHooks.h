// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

namespace platform {
class Engine;
}

namespace tileback {

class App;

// Where the game plugs into the App: its component types, what it does with
// the command line before the first scene (--set, --autoplay, --time-limit,
// --trace of its events), the network poll of each frame, and anything to do
// after each frame. Empty hooks do nothing. What the game keeps for a run
// (its data file, its HTTP client and ranking API context) it puts among the
// engine's services (platform::Services), so each App's game has its own.
struct AppHooks {
    // Registers the game's component types (after the engine's own).
    std::function<void(platform::Engine&)> registerComponents;
    // Runs once, just before the first scene loads: the place to fill the
    // engine's services from the command line.
    std::function<void(App&)> beforeFirstScene;
    // Input of every step, after the window's and the script's: a replay's.
    std::function<void(App&)> gatherInput;
    // Frame phase 3: poll the network and deliver finished requests.
    std::function<void(App&)> pollNetwork;
    // Runs at the end of every frame.
    std::function<void(App&)> afterFrame;
};

} // namespace tileback
