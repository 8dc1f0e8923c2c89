// SPDX-License-Identifier: MIT
#include "replay/RoundSceneHash.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

namespace tileback {

namespace {

// Reads the files a round is played on and reduces them to one 64-bit hash. ReadRoundSceneFiles
// fixes the order of the files, and RoundSceneHash runs each name and then its bytes through one
// Fnv1a, whose value carries over from part to part, so order and names count as much as contents.
struct Fnv1a {
    std::uint64_t value = 14695981039346656037ull;
    void Add(const std::string& bytes) {
        for (const char c : bytes) {
            // Plain char may be signed; without the cast a byte such as 0xE9 would be
            // sign-extended and flip the upper bits too, giving different hashes on different
            // platforms.
            value ^= static_cast<unsigned char>(c);
            value *= 1099511628211ull;
        }
        // A separator, so that moving bytes between two parts changes the hash.
        value ^= 0xff;
        value *= 1099511628211ull;
    }
};

} // namespace

std::optional<RoundSceneFiles> ReadRoundSceneFiles(const std::string& scenesDir,
                                                   std::string* error) {
    namespace fs = std::filesystem;
    std::vector<std::string> names{"Main.json"};
    std::error_code ec;
    const fs::path templates = fs::path(scenesDir) / "templates";
    std::vector<std::string> found;
    for (fs::directory_iterator it(templates, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() == ".json") {
            found.push_back("templates/" + it->path().filename().string());
        }
    }
    // A directory is listed in no specified order, so without sorting the same files could hash
    // differently on two machines.
    std::sort(found.begin(), found.end());
    names.insert(names.end(), found.begin(), found.end());
    RoundSceneFiles files;
    for (const std::string& name : names) {
        // Binary mode keeps line endings as they are on disk, so the hash covers the exact bytes.
        std::ifstream in(fs::path(scenesDir) / name, std::ios::binary);
        if (!in) {
            if (error) {
                *error = "cannot read " + (fs::path(scenesDir) / name).string();
            }
            return std::nullopt;
        }
        files.emplace_back(name, std::string{std::istreambuf_iterator<char>(in),
                                             std::istreambuf_iterator<char>()});
    }
    return files;
}

std::uint64_t RoundSceneHash(const RoundSceneFiles& files) {
    Fnv1a hash;
    for (const auto& [name, bytes] : files) {
        hash.Add(name);
        hash.Add(bytes);
    }
    return hash.value;
}

std::optional<std::uint64_t> RoundSceneHash(const std::string& scenesDir, std::string* error) {
    const std::optional<RoundSceneFiles> files = ReadRoundSceneFiles(scenesDir, error);
    if (!files) {
        return std::nullopt;
    }
    return RoundSceneHash(*files);
}

} // namespace tileback
