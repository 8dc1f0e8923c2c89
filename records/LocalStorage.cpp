// SPDX-License-Identifier: MIT
#include "records/LocalStorage.h"

#include "platform/core/ParseInt.h"
#include "platform/core/Utf8Check.h"
#include "platform/files/FileLock.h"
#include "platform/files/WholeFile.h"
#include "platform/scene/Engine.h"
#include "protocol/DataDirectory.h"
#include "rules/GameSettings.h"
#include "settings/PlayerSettings.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <set>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace tileback {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// What the data file turned out to hold.
struct Document {
    enum class Status { Missing, Unreadable, Readable };
    Status status = Status::Missing;
    // When Readable: an object that fits the record, or null.
    nlohmann::json json;
    std::string reason;
};

Document Load(const std::string& path, const std::function<void(const nlohmann::json&)>& fits) {
    Document document;
    platform::FileContent content = platform::WholeFile::Read(path, LocalStorage::kMaxFileBytes);
    if (content.status == platform::FileContent::Status::Missing) {
        return document;
    }
    document.status = Document::Status::Unreadable;
    if (content.status == platform::FileContent::Status::Unreadable) {
        document.reason = content.reason;
        return document;
    }
    std::string_view text = content.bytes;
    if (text.starts_with(kByteOrderMark)) {
        text.remove_prefix(kByteOrderMark.size());
    }
    if (!platform::IsUtf8(text)) {
        document.reason = "it is not UTF-8 text";
        return document;
    }
    nlohmann::json json;
    // The keys of each object open at this point of the parse: a key twice
    // in one object would leave the reader to pick one, so the file is refused.
    std::vector<std::set<std::string>> open;
    std::string twice;
    const nlohmann::json::parser_callback_t noKeyTwice =
        [&](int, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
            using Event = nlohmann::json::parse_event_t;
            if (event == Event::object_start) {
                open.emplace_back();
            } else if (event == Event::object_end && !open.empty()) {
                open.pop_back();
            } else if (event == Event::key && !open.empty() && twice.empty() &&
                       !open.back().insert(parsed.get<std::string>()).second) {
                twice = parsed.get<std::string>();
            }
            return true;
        };
    try {
        json = nlohmann::json::parse(text, noKeyTwice);
    } catch (const nlohmann::json::parse_error& e) {
        // The parser's own message quotes the bytes it read; the position is
        // enough and keeps the line clean whatever the file holds.
        document.reason = "it is not JSON (fault at byte " + std::to_string(e.byte) + ")";
        return document;
    } catch (const nlohmann::json::exception&) {
        // A number too large for a double, such as 1e400.
        document.reason = "it holds a number out of range";
        return document;
    }
    if (!twice.empty()) {
        document.reason = "it holds the key \"" + (platform::IsUtf8(twice) && twice.size() <= 40
                                                         ? twice
                                                         : std::string("...")) +
                          "\" twice in one object";
        return document;
    }
    if (!json.is_null() && !json.is_object()) {
        document.reason = std::string("it holds a JSON ") + json.type_name() + ", not an object";
        return document;
    }
    if (json.is_object()) {
        try {
            fits(json);
        } catch (const JsonReadError& e) {
            document.reason = e.what();
            return document;
        }
    }
    document.status = Document::Status::Readable;
    document.json = std::move(json);
    return document;
}

std::string KeptName(const std::string& path, int n) {
    return path + LocalStorage::kUnreadableSuffix + (n == 0 ? "" : "." + std::to_string(n));
}

// The numbers of the unreadable files kept beside `path`, oldest first.
std::vector<int> KeptNumbers(const std::string& path) {
    std::vector<int> kept;
    std::error_code ec;
    for (int n = 0; n < 100; ++n) {
        if (std::filesystem::symlink_status(KeptName(path, n), ec).type() !=
            std::filesystem::file_type::not_found) {
            kept.push_back(n);
        }
    }
    return kept;
}

// The name the unreadable file at `path` will be kept as.
std::string NextKeptName(const std::string& path) {
    const auto kept = static_cast<int>(KeptNumbers(path).size());
    return KeptName(path, std::min(kept, LocalStorage::kKeptUnreadable - 1));
}

// Renames the unreadable file at `path` aside as the newest kept one: the
// oldest kept files go until there is room for it, and the rest move down
// so that the kept names stay numbered oldest first.
std::optional<std::string> KeepAside(const std::string& path, std::string& movedTo) {
    std::vector<int> kept = KeptNumbers(path);
    std::error_code ec;
    while (static_cast<int>(kept.size()) >= LocalStorage::kKeptUnreadable) {
        std::filesystem::remove_all(KeptName(path, kept.front()), ec);
        if (ec) {
            return "cannot remove the oldest kept file " + KeptName(path, kept.front()) + ": " +
                   ec.message();
        }
        kept.erase(kept.begin());
    }
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const int n = static_cast<int>(i);
        if (kept[i] != n) {
            std::filesystem::rename(KeptName(path, kept[i]), KeptName(path, n), ec);
            if (ec) {
                return "cannot rename " + KeptName(path, kept[i]) + ": " + ec.message();
            }
        }
    }
    return platform::WholeFile::MoveAside(path, LocalStorage::kUnreadableSuffix, movedTo);
}

// Tells once about each unreadable file: reads come often, and the file stays
// as it is until the next write keeps it aside. `last` is the line told last.
void ComplainUnreadable(const std::string& path, const std::string& reason, std::string& last) {
    std::string line = "tileback: cannot read " + path + ": " + reason +
                       "; it counts as nothing stored and the next save keeps it as " +
                       NextKeptName(path);
    if (line != last) {
        std::cerr << line << "\n";
        last = std::move(line);
    }
}

void ComplainUnsaved(const std::string& path, const std::string& reason,
                     const std::string& keptAs = "") {
    std::cerr << "tileback: cannot save " << path << ": " << reason << "; the old file is "
              << (keptAs.empty() ? "left as it was" : "kept as " + keptAs) << "\n";
}

Document LoadAndTell(const std::string& path,
                     const std::function<void(const nlohmann::json&)>& fits,
                     std::string& lastComplaint) {
    Document document = Load(path, fits);
    if (document.status == Document::Status::Unreadable) {
        ComplainUnreadable(path, document.reason, lastComplaint);
    } else {
        lastComplaint.clear();
    }
    return document;
}

} // namespace

LocalStorage::LocalStorage(std::optional<std::string> dataDir, std::string fileName)
    : dataDir_(std::move(dataDir)), fileName_(std::move(fileName)) {}

LocalStorage& LocalStorage::Of(platform::Engine& engine) {
    return engine.services.Get<LocalStorage>();
}

void LocalStorage::SetDataDirectory(platform::Engine& engine, std::optional<std::string> dataDir) {
    engine.services.Set<LocalStorage>(std::move(dataDir));
}

const std::string& LocalStorage::StoragePath() {
    if (!storagePath_) {
        std::string dir = protocol::DataDirectory::Resolve(dataDir_, &whyNone_);
        storagePath_ = dir.empty() ? "" : dir + "/storage/" + fileName_;
    }
    return *storagePath_;
}

std::string LocalStorage::StorageDirectory() {
    const std::string& path = StoragePath();
    return path.empty() ? "" : path.substr(0, path.rfind('/'));
}

std::string LocalStorage::DataDirectory() {
    const std::string dir = StorageDirectory();
    return dir.empty() ? "" : dir.substr(0, dir.rfind('/'));
}

void LocalStorage::ReadText(const Reader& read) {
    const std::string& path = StoragePath();
    if (path.empty()) {
        return;
    }
    LoadAndTell(path, read, lastReadComplaint_);
}

void LocalStorage::CheckStored(const JsonModel::LocalData& data) {
    if (data.bestScore &&
        !platform::ParseInt(*data.bestScore, {0, platform::IntRange::Of<int>().max})) {
        throw JsonReadError("bestScore: expected decimal digits from 0 to 2147483647");
    }
}

void LocalStorage::CheckStored(const JsonModel::SettingsFile& data) {
    if (data.volume && (*data.volume < PlayerSettings::kMinVolume ||
                        *data.volume > PlayerSettings::kMaxVolume)) {
        throw JsonReadError("volume: expected a whole number from 0 to 100");
    }
    if (data.language && !ParseLanguageChoice(*data.language)) {
        throw JsonReadError("language: expected \"auto\", \"en\" or \"ja\"");
    }
    if (data.lastChain && !GameSettings::kPlayableChain.Contains(*data.lastChain)) {
        throw JsonReadError("lastChain: expected a whole number from 3 to 20");
    }
    if (data.lastBackNum && !GameSettings::kPlayableBackNum.Contains(*data.lastBackNum)) {
        throw JsonReadError("lastBackNum: expected a whole number from 1 to 10");
    }
}

std::string LocalStorage::LockPath() {
    const std::string dir = StorageDirectory();
    return dir.empty() ? "" : dir + ".lock";
}

void LocalStorage::UpdateText(const Reader& fits, const Change& change) {
    const std::string& path = StoragePath();
    if (path.empty()) {
        std::cerr << "tileback: cannot save the " << (fileName_ == kDataFileName ? "data" : fileName_)
                  << " file: " << whyNone_ << "\n";
        return;
    }
    if (auto failure = platform::WholeFile::CreateDirectories(StorageDirectory())) {
        ComplainUnsaved(path, "cannot create " + StorageDirectory() + ": " + *failure);
        return;
    }
    // Held until the new file is in place. A lock file that cannot be made
    // means a directory that cannot be written: the write below then fails
    // and says why.
    const platform::FileLock lock(LockPath());
    const Document document = LoadAndTell(path, fits, lastReadComplaint_);
    const bool unreadable = document.status == Document::Status::Unreadable;
    const std::optional<std::string> json =
        change(unreadable ? nlohmann::json(nullptr) : document.json);
    if (!json) {
        return;
    }
    std::string bytes;
    bytes.reserve(kByteOrderMark.size() + json->size());
    bytes.append(kByteOrderMark);
    bytes.append(*json);
    if (bytes.size() > kMaxFileBytes) {
        ComplainUnsaved(path, "the new content would be " + std::to_string(bytes.size()) +
                                  " bytes, more than the " + std::to_string(kMaxFileBytes) +
                                  " the game reads back");
        return;
    }
    // A file this game cannot read may still hold a player's identity: keep
    // its bytes under another name rather than write over them.
    std::string movedTo;
    if (unreadable) {
        if (auto failure = KeepAside(path, movedTo)) {
            ComplainUnsaved(path, "cannot keep the unreadable file aside: " + *failure);
            return;
        }
    }
    if (auto failure = platform::WholeFile::Replace(path, bytes)) {
        ComplainUnsaved(path, *failure, movedTo);
    }
}

} // namespace tileback
