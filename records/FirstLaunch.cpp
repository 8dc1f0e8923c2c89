// SPDX-License-Identifier: MIT
#include "records/FirstLaunch.h"

#include "platform/files/WholeFile.h"
#include "records/LocalStorage.h"
#include "records/RoundHistory.h"

#include <iostream>

namespace tileback {

namespace {
// Something at `path`, whatever it holds: a file too large to read, or a
// directory, still marks the device as known.
bool Present(const std::string& path, bool emptyCounts) {
    if (path.empty()) {
        return false;
    }
    const platform::FileContent content = platform::WholeFile::Read(path, 0);
    switch (content.status) {
    case platform::FileContent::Status::Missing:
        return false;
    case platform::FileContent::Status::Read:
        return emptyCounts;
    case platform::FileContent::Status::Unreadable:
        return true;
    }
    return true;
}
} // namespace

std::string FirstLaunch::GuideSeenPath(platform::Engine& engine) {
    const std::string dir = LocalStorage::Of(engine).DataDirectory();
    return dir.empty() ? "" : dir + "/" + kGuideSeenName;
}

bool FirstLaunch::Is(platform::Engine& engine) {
    RoundHistory& history = RoundHistory::Of(engine);
    // A history file with any line in it has had a round.
    return !Present(GuideSeenPath(engine), true) && !Present(history.Path(), false) &&
           !history.LastAdded();
}

void FirstLaunch::MarkGuideSeen(platform::Engine& engine) {
    const std::string path = GuideSeenPath(engine);
    if (path.empty() || Present(path, true)) {
        return;
    }
    const std::string dir = LocalStorage::Of(engine).DataDirectory();
    std::optional<std::string> failure = platform::WholeFile::CreateDirectories(dir);
    if (!failure) {
        failure = platform::WholeFile::Replace(path, "The how-to-play guide was opened here.\n");
    }
    if (failure) {
        std::cerr << "tileback: cannot save " << path << ": " << *failure << "\n";
    }
}

} // namespace tileback
