// SPDX-License-Identifier: MIT
// A round record as the game and the ranking server read it: any bytes are
// refused with one line, or read and, for a round of at most two minutes,
// replayed on the shipped scene data to a verdict.
#include "FuzzSupport.h"

#include "protocol/RoundRecord.h"
#include "replay/RoundReplay.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tileback::fuzz::QuietStderr();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto read = tileback::protocol::RoundRecord::Decode(bytes);
    if (read.record && read.record->steps <= 2 * 60 * 60) {
        tileback::VerifyRound(bytes, TILEBACK_SOURCE_DIR "/scenes-data");
    }
    return 0;
}
