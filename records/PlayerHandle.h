// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>

namespace platform {
class Engine;
}

namespace tileback {

// The public handle the ranking server shows for this device's player, in
// the place of the id in the ranking's rows: kept in a small file of its
// own beside the data file (DIR/storage/handle), since the data file's
// format holds a name and an id alone. The file is one JSON object,
// {"id":ID,"handle":HANDLE}: the handle belongs to that id, so a handle kept
// for another id (an identity dropped for one another game stored first)
// counts as none. Written atomically under the data directory's lock, like
// the data file. A file that cannot be read as such counts as none, said
// once on stderr. Main thread only.
class PlayerHandle {
public:
    PlayerHandle() = delete;

    // DIR/storage/handle; empty when there is no data directory.
    static std::string Path(platform::Engine& engine);
    // The handle kept for `id`; nothing when none is kept for it.
    static std::optional<std::string> Of(platform::Engine& engine, const std::string& id);
    // Keeps `handle` as the handle of `id`, in the place of any other.
    static void Remember(platform::Engine& engine, const std::string& id,
                         const std::string& handle);
};

} // namespace tileback
