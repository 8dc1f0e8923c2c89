#include "records/LocalStorage.h"

#include "platform/core/Utf8Check.h"
#include "platform/files/WholeFile.h"
#include "protocol/DataDirectory.h"

#include <iostream>
#include <string_view>
#include <utility>

namespace tileback {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

struct Location {
    // The directory asked for at start-up, if any.
    std::optional<std::string> dataDir;
    // DIR/storage/data, once resolved; empty when there is no DIR.
    std::optional<std::string> storagePath;
    // Why there is no DIR, when there is none.
    std::string whyNone;
    // The last complaint about an unreadable file, so that one file's fault
    // is told once, not at every access.
    std::string lastReadComplaint;
};

Location& TheLocation() {
    static Location location;
    return location;
}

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
// as it is until the next write keeps it aside.
void ComplainUnreadable(const std::string& path, const std::string& reason) {
    std::string line = "tileback: cannot read " + path + ": " + reason +
                       "; it counts as nothing stored and the next save keeps it as " +
                       platform::WholeFile::FreeName(path, LocalStorage::kUnreadableSuffix);
    std::string& last = TheLocation().lastReadComplaint;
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
                     const std::function<void(const nlohmann::json&)>& fits) {
    Document document = Load(path, fits);
    if (document.status == Document::Status::Unreadable) {
        ComplainUnreadable(path, document.reason);
    } else {
        TheLocation().lastReadComplaint.clear();
    }
    return document;
}

} // namespace

void LocalStorage::SetDataDirectory(std::optional<std::string> dataDir) {
    Location& location = TheLocation();
    location = Location{};
    location.dataDir = std::move(dataDir);
}

const std::string& LocalStorage::StoragePath() {
    Location& location = TheLocation();
    if (!location.storagePath) {
        std::string dir = protocol::DataDirectory::Resolve(location.dataDir, &location.whyNone);
        location.storagePath = dir.empty() ? "" : dir + "/storage/data";
    }
    return *location.storagePath;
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
    LoadAndTell(path, read);
}

void LocalStorage::WriteText(const std::string& json, const Reader& fits) {
    const std::string& path = StoragePath();
    if (path.empty()) {
        std::cerr << "tileback: cannot save the data file: " << TheLocation().whyNone << "\n";
        return;
    }
    if (auto failure = platform::WholeFile::CreateDirectories(StorageDirectory())) {
        ComplainUnsaved(path, "cannot create " + StorageDirectory() + ": " + *failure);
        return;
    }
    // A file this game cannot read may still hold a player's identity: keep
    // its bytes under another name rather than write over them.
    std::string movedTo;
    if (LoadAndTell(path, fits).status == Document::Status::Unreadable) {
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
