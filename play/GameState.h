// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

namespace tileback {

// The game controller's states; the numbers are fixed. Touches count only in Play.
enum class GameState { Standby = 0, Start = 1, Wait = 2, Play = 3, Timeup = 4, Finish = 5 };

std::string_view GameStateName(GameState state);

} // namespace tileback
