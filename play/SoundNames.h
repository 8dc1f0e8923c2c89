// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <string_view>

namespace tileback::sound {

// The game's sounds, by the names the scenes play them by (SoundService::Play)
// and the trace writes ("sound" events). The sounds themselves are made by
// the app at start-up (app/GameSounds), one for each name here.
inline constexpr std::string_view kCorrect = "correct";          // a correct tile
inline constexpr std::string_view kWrong = "wrong";              // a wrong tile
inline constexpr std::string_view kPathComplete = "path-complete"; // a pattern traced whole
inline constexpr std::string_view kLastSeconds = "last-10s";     // 10 s of the round left
inline constexpr std::string_view kTimeUp = "time-up";           // the round's time has run out
inline constexpr std::string_view kNewBest = "new-best";         // the result raised a best
inline constexpr std::string_view kTap = "tap";                  // a button pressed (Button's default)

inline constexpr std::array<std::string_view, 7> kAll{kCorrect,     kWrong,   kPathComplete,
                                                      kLastSeconds, kTimeUp, kNewBest,
                                                      kTap};

} // namespace tileback::sound
