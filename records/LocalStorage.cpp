#include "records/LocalStorage.h"

#include "platform/core/Utf8Check.h"
#include "platform/files/WholeFile.h"
#include "platform/scene/Engine.h"
#include "protocol/DataDirectory.h"

#include <iostream>
#include <string_view>
#include <utility>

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
    try {
        json = nlohmann::json::parse(text);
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

// Tells once about each unreadable file: reads come often, and the file stays
// as it is until the next write keeps it aside. `last` is the line told last.
void ComplainUnreadable(const std::string& path, const std::string& reason, std::string& last) {
    std::string line = "tileback: cannot read " + path + ": " + reason +
                       "; it counts as nothing stored and the next save keeps it as " +
                       platform::WholeFile::FreeName(path, LocalStorage::kUnreadableSuffix);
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

LocalStorage::LocalStorage(std::optional<std::string> dataDir) : dataDir_(std::move(dataDir)) {}

LocalStorage& LocalStorage::Of(platform::Engine& engine) {
    return engine.services.Get<LocalStorage>();
}

void LocalStorage::SetDataDirectory(platform::Engine& engine, std::optional<std::string> dataDir) {
    engine.services.Set<LocalStorage>(std::move(dataDir));
}

const std::string& LocalStorage::StoragePath() {
    if (!storagePath_) {
        std::string dir = protocol::DataDirectory::Resolve(dataDir_, &whyNone_);
        storagePath_ = dir.empty() ? "" : dir + "/storage/data";
    }
    return *storagePath_;
}

std::string LocalStorage::StorageDirectory() {
    const std::string& path = StoragePath();
    return path.empty() ? "" : path.substr(0, path.rfind('/'));
}

void LocalStorage::ReadText(const Reader& read) {
    const std::string& path = StoragePath();
    if (path.empty()) {
        return;
    }
    LoadAndTell(path, read, lastReadComplaint_);
}

void LocalStorage::WriteText(const std::string& json, const Reader& fits) {
    const std::string& path = StoragePath();
    if (path.empty()) {
        std::cerr << "tileback: cannot save the data file: " << whyNone_ << "\n";
        return;
    }
    if (auto failure = platform::WholeFile::CreateDirectories(StorageDirectory())) {
        ComplainUnsaved(path, "cannot create " + StorageDirectory() + ": " + *failure);
        return;
    }
    // A file this game cannot read may still hold a player's identity: keep
    // its bytes under another name rather than write over them.
    std::string movedTo;
    if (LoadAndTell(path, fits, lastReadComplaint_).status == Document::Status::Unreadable) {
        if (auto failure = platform::WholeFile::MoveAside(path, kUnreadableSuffix, movedTo)) {
            ComplainUnsaved(path, "cannot keep the unreadable file aside: " + *failure);
            return;
        }
    }
    std::string bytes;
    bytes.reserve(kByteOrderMark.size() + json.size());
    bytes.append(kByteOrderMark);
    bytes.append(json);
    if (auto failure = platform::WholeFile::Replace(path, bytes)) {
        ComplainUnsaved(path, *failure, movedTo);
    }
}

} // namespace tileback
