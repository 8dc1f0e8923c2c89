// SPDX-License-Identifier: MIT
#include "app/VerifyRound.h"

#include "platform/files/WholeFile.h"
#include "protocol/RoundRecord.h"
#include "replay/RoundReplay.h"

#include <iostream>

namespace tileback {

// Finds the scenes directory, reads the file within the record's size limit, then hands both to
// the replay for a verdict. A score, matching or not, goes to standard output; a failure at any
// step goes to standard error. The caller must have set `options.replay`, which is dereferenced at
// once.
int VerifyRoundFile(const Options& options) {
    const std::string& file = *options.replay;
    const std::string scenesDir = FindScenesDir(options);
    if (scenesDir.empty()) {
        std::cerr << "tileback: no scenes-data directory found; give --scenes-dir DIR\n";
        return 2;
    }
    const platform::FileContent content =
        platform::WholeFile::Read(file, protocol::RoundRecord::kMaxBytes);
    // A missing file gets fixed words here; other failures print the reader's own reason.
    if (content.status != platform::FileContent::Status::Read) {
        std::cerr << "tileback: --replay " << file << ": "
                  << (content.status == platform::FileContent::Status::Missing ? "no such file"
                                                                               : content.reason)
                  << "\n";
        return 2;
    }
    const RoundVerdict verdict = VerifyRound(content.bytes, scenesDir);
    switch (verdict.kind) {
    case RoundVerdict::Kind::Matches:
        std::cout << "tileback: " << file << ": score " << verdict.score
                  << ", as the record claims\n";
        return 0;
    case RoundVerdict::Kind::Differs: {
        // The verdict's score is the replayed one, so the claim is decoded from the same bytes;
        // this relies on Differs implying that they decode.
        const auto claimed = protocol::RoundRecord::Decode(content.bytes).record->claimedScore;
        std::cout << "tileback: " << file << ": score " << verdict.score << ", but the record claims "
                  << claimed << "\n";
        return 1;
    }
    case RoundVerdict::Kind::Malformed:
        break;
    }
    std::cerr << "tileback: --replay " << file << ": " << verdict.error << "\n";
    return 2;
}

} // namespace tileback
