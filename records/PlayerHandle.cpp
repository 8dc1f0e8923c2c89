// SPDX-License-Identifier: MIT
#include "records/PlayerHandle.h"

#include "platform/files/FileLock.h"
#include "platform/files/WholeFile.h"
#include "protocol/Bounds.h"
#include "records/LocalStorage.h"

#include <nlohmann/json.hpp>

#include <iostream>

namespace tileback {

namespace {

// An id and a handle take under 100 bytes.
constexpr std::size_t kMaxFileBytes = 4096;

// What Load hands back: by then both strings have passed IsPlayerId.
struct Kept {
    std::string id;
    std::string handle;
};

std::optional<Kept> Load(const std::string& path) {
    const platform::FileContent file = platform::WholeFile::Read(path, kMaxFileBytes);
    if (file.status == platform::FileContent::Status::Missing) {
        return std::nullopt;
    }
    if (file.status == platform::FileContent::Status::Read) {
        // With exceptions turned off, bad JSON gives a discarded value, which is_object() refuses
        // below, so a broken file ends like one with the wrong content.
        const nlohmann::json json = nlohmann::json::parse(file.bytes, nullptr, false);
        // Exactly two members are accepted: an object with a third key is refused even if both
        // strings are good. contains() comes before the indexing because operator[] on a const
        // object needs the key to exist.
        if (json.is_object() && json.size() == 2 && json.contains("id") &&
            json.contains("handle") && json["id"].is_string() && json["handle"].is_string()) {
            Kept kept{json["id"].get<std::string>(), json["handle"].get<std::string>()};
            if (protocol::Bounds::IsPlayerId(kept.id) && protocol::Bounds::IsPlayerId(kept.handle)) {
                return kept;
            }
        }
    }
    // Unreadable files and failed checks all end here. A missing file has already returned without
    // a message, as nothing may have been remembered yet.
    std::cerr << "tileback: cannot read " << path
              << ": it is not a player's handle; the game asks the ranking for it again\n";
    return std::nullopt;
}

} // namespace

std::string PlayerHandle::Path(platform::Engine& engine) {
    const std::string dir = LocalStorage::Of(engine).StorageDirectory();
    // No directory must give an empty path rather than "/handle", since Of and Remember test for
    // an empty one.
    return dir.empty() ? "" : dir + "/handle";
}

std::optional<std::string> PlayerHandle::Of(platform::Engine& engine, const std::string& id) {
    const std::string path = Path(engine);
    if (path.empty() || id.empty()) {
        return std::nullopt;
    }
    const std::optional<Kept> kept = Load(path);
    // A handle kept for another id stays in the file until Remember replaces it.
    if (!kept || kept->id != id) {
        return std::nullopt;
    }
    return kept->handle;
}

void PlayerHandle::Remember(platform::Engine& engine, const std::string& id,
                            const std::string& handle) {
    const std::string path = Path(engine);
    // Load would refuse a file with values that fail these checks, so they are dropped here
    // without a message.
    if (path.empty() || !protocol::Bounds::IsPlayerId(id) ||
        !protocol::Bounds::IsPlayerId(handle)) {
        return;
    }
    LocalStorage& storage = LocalStorage::Of(engine);
    if (auto failure = platform::WholeFile::CreateDirectories(storage.StorageDirectory())) {
        std::cerr << "tileback: cannot save " << path << ": " << *failure << "\n";
        return;
    }
    // The lock is a local object, so it lasts until the function returns and spans the Replace.
    const platform::FileLock lock(storage.LockPath());
    const nlohmann::json json = {{"id", id}, {"handle", handle}};
    if (auto failure = platform::WholeFile::Replace(path, json.dump())) {
        std::cerr << "tileback: cannot save " << path << ": " << *failure
                  << "; the old file is left as it was\n";
    }
}

} // namespace tileback
