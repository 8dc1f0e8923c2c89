// SPDX-License-Identifier: MIT
#include "protocol/DataDirectory.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace tileback::protocol {
namespace {

// Absolute, without trailing slashes (the root stays "/"), so that joining
// "/storage" gives one clean path and a later change of the working directory
// cannot move the data.
std::string Normalise(const std::string& dir) {
    std::error_code ec;
    std::filesystem::path path = std::filesystem::absolute(dir, ec);
    std::string text = ec ? dir : path.string();
    while (text.size() > 1 && text.back() == '/') {
        text.pop_back();
    }
    return text;
}

} // namespace

std::string DataDirectory::Resolve(const std::optional<std::string>& option, std::string* error) {
    if (option && !option->empty()) {
        return Normalise(*option);
    }
    if (const char* env = std::getenv(kEnvironmentVariable); env && *env) {
        return Normalise(env);
    }
    const std::string dir = PlatformDefault(error);
    return dir.empty() ? dir : Normalise(dir);
}

} // namespace tileback::protocol
