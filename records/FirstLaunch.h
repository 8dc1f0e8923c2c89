// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace platform {
class Engine;
}

namespace tileback {

// Whether this device is new to the game, for the title's offer of the
// guided round. It is new while nothing in the data directory says that a
// round was played (a line in the round history, or a round added to it in
// this run) or that the guide was opened: a file of its own, "guide-seen",
// beside the history, written when the guide opens. Nothing here touches
// the data file or the history; a platform without a data directory is new
// at every start.
class FirstLaunch {
public:
    FirstLaunch() = delete;

    static constexpr const char* kGuideSeenName = "guide-seen";

    // True while neither a round nor the guide has left its mark.
    static bool Is(platform::Engine& engine);
    // Leaves the guide's mark (once; a failed write says why in one line on
    // stderr and changes nothing else).
    static void MarkGuideSeen(platform::Engine& engine);
    // DIR/guide-seen, or "" without a data directory.
    static std::string GuideSeenPath(platform::Engine& engine);
};

} // namespace tileback
