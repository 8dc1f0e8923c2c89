#pragma once

#include "records/JsonReader.h"
#include "records/JsonWriter.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace platform {
class Engine;
}

namespace tileback {

// The one data file on the device, DIR/storage/data, DIR being the persistent
// data directory: it turns a record into JSON text, replaces the whole file
// with it, and reads the file back into a record. LocalData is its only user.
// Each engine has its own (LocalStorage::Of), so the directory one engine
// was given is never another's.
//
// The file is UTF-8 with a byte-order mark, then one compact JSON object (see
// JsonWriter). A replacement is atomic: a crash leaves the old content or the
// new one. A file that cannot be read as a record (not UTF-8, not JSON, values
// of the wrong type, a directory, too large) reads as nothing stored, with one
// line on stderr; the next write keeps its bytes beside it as
// `data.unreadable` before it writes the new file. A write that fails prints
// one line naming the file and the reason, leaves the old file as it was and
// returns normally. Nothing is cached: each call goes to the file.
//
// Main thread only.
class LocalStorage {
public:
    // A larger file is no data file of this game.
    static constexpr std::size_t kMaxFileBytes = 64 * 1024;
    // What an unreadable file is renamed with before it is replaced.
    static constexpr const char* kUnreadableSuffix = ".unreadable";

    // The data file under `dataDir` when given, else under the environment's
    // or the platform's directory (protocol::DataDirectory), resolved at the
    // first access.
    explicit LocalStorage(std::optional<std::string> dataDir = std::nullopt);

    // The engine's data file: the one SetDataDirectory chose, else one under
    // the environment's or the platform's directory, made at the first call.
    static LocalStorage& Of(platform::Engine& engine);
    // Chooses the engine's persistent data directory: `dataDir` when given,
    // else the environment's or the platform's, resolved at the first access
    // after this call. Call it once at start-up; tests call it to point an
    // engine's file at a directory of their own. The engine's LocalStorage
    // is a new one from then on.
    static void SetDataDirectory(platform::Engine& engine, std::optional<std::string> dataDir);

    // DIR/storage/data, fixed from the first access on; empty when the
    // platform has no persistent data directory.
    const std::string& StoragePath();
    // DIR/storage.
    std::string StorageDirectory();

    // Replaces the whole data file with the JSON text of `data`, creating the
    // storage directory when it is missing.
    template <class T> void Write(const T& data) {
        WriteText(JsonWriter::Write(data),
                  [](const nlohmann::json& json) { JsonReader::Read<T>(json); });
    }

    // The record the data file holds, or nothing when there is no data file,
    // the file holds JSON null, or it cannot be read as a T. Never creates
    // the directory or the file.
    template <class T> std::optional<T> Read() {
        std::optional<T> record;
        ReadText([&](const nlohmann::json& json) { record = JsonReader::Read<T>(json); });
        return record;
    }

private:
    // Reads a parsed JSON object into a record; throws JsonReadError.
    using Reader = std::function<void(const nlohmann::json&)>;

    // Parses the data file and hands a JSON object to `read`.
    void ReadText(const Reader& read);
    void WriteText(const std::string& json, const Reader& fits);

    // The directory asked for, if any.
    std::optional<std::string> dataDir_;
    // DIR/storage/data, once resolved; empty when there is no DIR.
    std::optional<std::string> storagePath_;
    // Why there is no DIR, when there is none.
    std::string whyNone_;
    // The last complaint about an unreadable file, so that one file's fault
    // is told once, not at every access.
    std::string lastReadComplaint_;
};

} // namespace tileback
