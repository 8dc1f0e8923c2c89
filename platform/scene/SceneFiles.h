// SPDX-License-Identifier: MIT
#pragma once

#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

// Scene and template files of one data directory, parsed ahead so that many
// builds share one parse: a ranking server replays every round on the scene
// data it read at start. A SceneLoader given one (SceneLoader::UseFiles)
// takes the files it holds from it and reads any other from the disk. Once
// filled it is only read, so engines on any number of threads may share it.
class SceneFiles {
public:
    explicit SceneFiles(std::string dataDir) : dataDir_(std::move(dataDir)) {}

    const std::string& DataDir() const { return dataDir_; }

    // Parses `bytes` as the file `name` of the directory ("Main.json",
    // "templates/GameTile.json"). Bytes that are no scene data are kept as
    // the fault a load of them reports, as reading the file would.
    void Add(const std::string& name, std::string_view bytes);

    // The parsed file at `path` (the directory, "/", the file's name), or
    // null when it is not held; throws SceneDataError, naming the file, for
    // one held with a fault.
    std::shared_ptr<const nlohmann::json> Find(const std::string& path) const;

private:
    struct File {
        std::shared_ptr<const nlohmann::json> doc;
        std::string fault;
    };
    std::string dataDir_;
    std::map<std::string, File, std::less<>> files_;
};

} // namespace platform
