// SPDX-License-Identifier: MIT
#pragma once

#include "protocol/RoundRecord.h"

#include <optional>

namespace tileback {

// The record of the round just played, kept on the engine (its services) for
// the result screen's "Watch", which asks for it to be played back.
struct LastRound {
    std::optional<protocol::RoundRecord> record;
    // Set by the result screen; the app starts the replay and clears it.
    bool watchAsked = false;
};

} // namespace tileback
