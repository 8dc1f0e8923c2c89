// SPDX-License-Identifier: MIT
#pragma once

#include "protocol/RoundRecord.h"

#include <optional>
#include <string>

namespace tileback {

// The record of the round just played, kept on the engine (its services) for
// the result screen's "Watch", which asks for it to be played back.
struct LastRound {
    std::optional<protocol::RoundRecord> record;
    // The id the ranking server handed the round out with, when it was
    // played from the seed the server gave.
    std::optional<std::string> roundId;
    // A round to watch in place of the last one (a ranking row's), with watchAsked.
    std::optional<protocol::RoundRecord> asked;
    // Set by the result screen (and by a ranking row, with `asked`); the app
    // starts the replay and clears both.
    bool watchAsked = false;
};

} // namespace tileback
