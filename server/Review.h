// SPDX-License-Identifier: MIT
#pragma once

#include "server/PlayerHandles.h"
#include "server/RankingStore.h"

#include <ostream>
#include <string>
#include <vector>

namespace tileback::server {

// tileback-ranking review: what an operator does by hand about the rows the
// ranking hides until someone looks (flagged rounds) and about offensive
// names. Players are named by the public handle the ranking shows (or by
// their id). The commands, `words` being what follows "review":
//   (nothing)                 one line a flagged row, best first:
//                             HANDLE CHAIN-N SCORE verified|unverified NAME
//   approve HANDLE CHAIN-N    unflags that row, so the ranking shows it
//   remove HANDLE CHAIN-N     removes that row (flagged or not)
//   rename HANDLE             renames the player to the default name
// Answers the exit status: 0 done, 1 no such player or row, 2 bad words.
// What it did, or why not, goes to `out` or `err` in one line.
int Review(const std::vector<std::string>& words, RankingStore& store,
           const PlayerHandles& handles, std::ostream& out, std::ostream& err);

} // namespace tileback::server
