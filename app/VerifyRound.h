// SPDX-License-Identifier: MIT
#pragma once

#include "app/Options.h"

namespace tileback {

// `tileback --replay FILE --headless --verify`: replays the record without
// drawing and prints one line: its score, and whether that is the score it
// claims (exit 0) or not (exit 1); or what is wrong with it (exit 2).
int VerifyRoundFile(const Options& options);

} // namespace tileback
