// SPDX-License-Identifier: MIT
#pragma once

#include "platform/scene/SceneFiles.h"

#include <cstdint>
#include <memory>
#include <string>

namespace tileback {

// The scene data rounds are replayed on, read once: the files a record's
// scene-data hash covers (scene "Main" and the templates), that hash, and
// the files parsed, so that a replay builds its scene without reading or
// parsing anything. A server makes one at start and replays every round on
// it; never changed once made, it may be shared by replays on any threads.
class RoundScenes {
public:
    // Reads the files of `scenesDir`; nothing when one cannot be read, and
    // `error`, when given, says why.
    static std::shared_ptr<const RoundScenes> Read(const std::string& scenesDir,
                                                   std::string* error = nullptr);

    const std::string& Dir() const { return files_->DataDir(); }
    // RoundSceneHash of the files as they were read.
    std::uint64_t Hash() const { return hash_; }
    // The files, for a SceneLoader (SceneLoader::UseFiles).
    const std::shared_ptr<const platform::SceneFiles>& Files() const { return files_; }

private:
    RoundScenes(std::shared_ptr<const platform::SceneFiles> files, std::uint64_t hash)
        : files_(std::move(files)), hash_(hash) {}

    std::shared_ptr<const platform::SceneFiles> files_;
    std::uint64_t hash_ = 0;
};

} // namespace tileback
