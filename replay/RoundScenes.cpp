// SPDX-License-Identifier: MIT
#include "replay/RoundScenes.h"

#include "replay/RoundSceneHash.h"

namespace tileback {

// Reads the scene files once and takes both the SceneFiles and the hash from those same bytes, so
// the two cannot disagree even if the directory changes later.
std::shared_ptr<const RoundScenes> RoundScenes::Read(const std::string& scenesDir,
                                                     std::string* error) {
    const std::optional<RoundSceneFiles> read = ReadRoundSceneFiles(scenesDir, error);
    if (!read) {
        return nullptr;
    }
    auto files = std::make_shared<platform::SceneFiles>(scenesDir);
    for (const auto& [name, bytes] : *read) {
        files->Add(name, bytes);
    }
    // Uses new because std::make_shared cannot reach the private constructor.
    return std::shared_ptr<const RoundScenes>(new RoundScenes(std::move(files), RoundSceneHash(*read)));
}

} // namespace tileback
