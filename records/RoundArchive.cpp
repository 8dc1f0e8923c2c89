// SPDX-License-Identifier: MIT
#include "records/RoundArchive.h"

#include "platform/files/WholeFile.h"
#include "protocol/RoundRecord.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <system_error>
#include <utility>

namespace tileback {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPrefix = "round-";
constexpr std::string_view kSuffix = ".tbr";

// The number in a record's file name, or nothing for another file.
std::optional<unsigned long long> Number(const std::string& name) {
    // The length is fixed at 6 + 10 + 4 = 20 characters, so the loop below can index ten digits
    // without a further check. Ten digits also fit the result without overflow.
    if (name.size() != kPrefix.size() + 10 + kSuffix.size() || !name.starts_with(kPrefix) ||
        !name.ends_with(kSuffix)) {
        return std::nullopt;
    }
    unsigned long long n = 0;
    for (std::size_t i = kPrefix.size(); i < kPrefix.size() + 10; ++i) {
        if (name[i] < '0' || name[i] > '9') {
            return std::nullopt;
        }
        n = n * 10 + static_cast<unsigned long long>(name[i] - '0');
    }
    return n;
}

// Pads to the ten digits Number asks for: 12 gives "round-0000000012.tbr".
std::string NameOf(unsigned long long n) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%010llu", n);
    return std::string(kPrefix) + digits + std::string(kSuffix);
}

} // namespace

// Only puts the path together; the folder is made by the first Keep.
RoundArchive::RoundArchive(std::string dataDir) : folder_(std::move(dataDir) + "/" + kFolder) {}

std::vector<std::string> RoundArchive::Files() const {
    std::vector<std::pair<unsigned long long, std::string>> found;
    std::error_code ec;
    // The error_code forms do not throw: a folder that does not exist yet sets ec and gives an
    // empty list.
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (const auto n = Number(name)) {
            found.emplace_back(*n, it->path().string());
        }
    }
    // Directory order is unspecified, and both Keep and Latest rely on the highest number being
    // last.
    std::sort(found.begin(), found.end());
    std::vector<std::string> files;
    for (auto& [n, path] : found) {
        files.push_back(std::move(path));
    }
    return files;
}

std::optional<std::string> RoundArchive::Keep(const std::string& bytes) {
    if (auto failure = platform::WholeFile::CreateDirectories(folder_)) {
        std::cerr << "tileback: the round is not kept: " << *failure << "\n";
        return std::nullopt;
    }
    std::vector<std::string> files = Files();
    // Counts on from the highest number, not from how many files there are, since old ones are
    // removed. The dereference holds because Files lists only names that Number accepts.
    const unsigned long long next =
        files.empty() ? 1 : *Number(fs::path(files.back()).filename().string()) + 1;
    const std::string path = folder_ + "/" + NameOf(next);
    if (auto failure = platform::WholeFile::Replace(path, bytes)) {
        std::cerr << "tileback: the round is not kept: " << *failure << "\n";
        return std::nullopt;
    }
    files.push_back(path);
    // Runs after the write, so a round that could not be written costs no older one. With files 5
    // to 104 kept, writing 105 makes 101 and only i = 0 passes (0 + 100 < 101), which removes 5. A
    // failed removal is ignored; the file is listed again at the next Keep.
    for (std::size_t i = 0; i + kKept < files.size(); ++i) {
        std::error_code ec;
        fs::remove(files[i], ec);
    }
    return path;
}

std::optional<std::string> RoundArchive::Latest() {
    std::vector<std::string> files = Files();
    for (auto it = files.rbegin(); it != files.rend(); ++it) {
        const platform::FileContent content =
            platform::WholeFile::Read(*it, protocol::RoundRecord::kMaxBytes);
        // Decode serves only as a test here; the caller gets the raw bytes.
        if (content.status == platform::FileContent::Status::Read &&
            protocol::RoundRecord::Decode(content.bytes).record) {
            return content.bytes;
        }
        std::string movedTo;
        // An empty result means the move worked. The new name no longer ends in ".tbr", so Files
        // passes over it from then on.
        if (!platform::WholeFile::MoveAside(*it, ".unreadable", movedTo)) {
            std::cerr << "tileback: " << *it << " is no round record; it is kept as " << movedTo
                      << "\n";
        }
    }
    return std::nullopt;
}

} // namespace tileback
