// SPDX-License-Identifier: MIT
#include "platform/scene/SceneFiles.h"

#include "platform/core/JsonText.h"
#include "platform/scene/SceneLoader.h"

namespace platform {

// Parses scene files ahead of time and keeps either the document or its fault under the path a
// loader asks for. Adding a name again replaces its entry.
void SceneFiles::Add(const std::string& name, std::string_view bytes) {
    const std::string path = dataDir_ + "/" + name;
    File file;
    if (bytes.size() > kMaxSceneFileBytes) {
        file.fault = path + ": cannot be read: it is larger than " +
                     std::to_string(kMaxSceneFileBytes) + " bytes";
    } else {
        try {
            file.doc = std::make_shared<const nlohmann::json>(
                ParseJsonText(bytes, kMaxSceneNesting));
        } catch (const JsonTextError& e) {
            file.fault = path + ":" + std::to_string(e.line) + ": " + e.what();
        }
    }
    files_[path] = std::move(file);
}

// Null lets SceneLoader::ReadFile turn to the disk, while a held fault throws and ends the load
// there.
std::shared_ptr<const nlohmann::json> SceneFiles::Find(const std::string& path) const {
    const auto it = files_.find(path);
    if (it == files_.end()) {
        return nullptr;
    }
    if (!it->second.doc) {
        throw SceneDataError(it->second.fault);
    }
    return it->second.doc;
}

} // namespace platform
