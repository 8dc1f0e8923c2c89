// SPDX-License-Identifier: MIT
#pragma once

#include "protocol/RoundRecord.h"

#include <cstdint>
#include <string>

namespace tileback::server::test {

// The record of a round the built-in player plays on the simulation core,
// on the game's scene data, from `seed`, as the game records its rounds.
protocol::RoundRecord PlayRound(int chain, int backNum, std::uint64_t seed, float skill,
                                double timeLimit);

// The game's scene data, which the test servers replay on.
std::string GameScenes();

} // namespace tileback::server::test
