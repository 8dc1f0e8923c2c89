// SPDX-License-Identifier: MIT
#pragma once

#include "app/AppHooks.h"
#include "app/Options.h"

namespace tileback {

// The game's side of the App: its component types; the engine's data file
// (--data-dir), HTTP client and ranking API context (--base-url), put among
// the engine's services; the --set values put into the scene-shared store;
// the --time-limit applied to every game; and the --autoplay player fed once
// a frame. Make one set of hooks for each App.
AppHooks MakeGameHooks(const Options& options);

// Checks a --set value the game reads as a setting against its playable
// range (GameSettings). Returns the complaint, or an empty string when it is fine.
std::string CheckSetting(const std::string& key, const std::string& value);

} // namespace tileback
