#pragma once

#include "records/JsonReader.h"
#include "records/JsonWriter.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace tileback {

// The one data file on the device, DIR/storage/data, DIR being the persistent
// data directory: it turns a record into JSON text, replaces the whole file
// with it, and reads the file back into a record. LocalData is its only user.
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

    // Chooses the persistent data directory: `dataDir` when given, else the
    // environment's or the platform's (protocol::DataDirectory), resolved at
    // the first access after this call. Call it once at start-up; tests call
    // it to point the file at a directory of their own.
    static void SetDataDirectory(std::optional<std::string> dataDir);
    // DIR/storage/data, fixed from the first access on; empty when the
    // platform has no persistent data directory.
    static const std::string& StoragePath();
    // DIR/storage.
    static std::string StorageDirectory();

    // Replaces the whole data file with the JSON text of `data`, creating the
    // storage directory when it is missing.
    template <class T> static void Write(const T& data) {
        WriteText(JsonWriter::Write(data),
                  [](const nlohmann::json& json) { JsonReader::Read<T>(json); });
    }

    // The record the data file holds, or nothing when there is no data file,
    // the file holds JSON null, or it cannot be read as a T. Never creates
    // the directory or the file.
    template <class T> static std::optional<T> Read() {
        std::optional<T> record;
        ReadText([&](const nlohmann::json& json) { record = JsonReader::Read<T>(json); });
        return record;
    }

private:
    // Reads a parsed JSON object into a record; throws JsonReadError.
    using Reader = std::function<void(const nlohmann::json&)>;

    // Parses the data file and hands a JSON object to `read`.
    static void ReadText(const Reader& read);
    static void WriteText(const std::string& json, const Reader& fits);
};

} // namespace tileback
