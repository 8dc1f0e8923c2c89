// SPDX-License-Identifier: MIT
#include "server/DataDirectory.h"

#include "protocol/DataDirectory.h"
#include "server/ServerError.h"

#include <optional>

namespace tileback::server {

// Passes an empty option to the shared lookup as no option at all, and turns an empty answer from
// it into a ServerError that carries `why`.
std::filesystem::path DataDirectory::Resolve(const std::string& option) {
    std::string why;
    const std::string dir = protocol::DataDirectory::Resolve(
        option.empty() ? std::nullopt : std::optional<std::string>(option), &why);
    if (dir.empty()) {
        throw ServerError(why + "; give --data-dir DIR");
    }
    return dir;
}

// Only joins the paths; nothing is created on disk.
std::filesystem::path DataDirectory::ServerFolder(const std::filesystem::path& dataDir) {
    return dataDir / protocol::DataDirectory::kServerFolder;
}

} // namespace tileback::server
