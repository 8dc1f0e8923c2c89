// SPDX-License-Identifier: MIT
#pragma once

#include "records/JsonReader.h"
#include "records/JsonModel.h"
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
// new one. Every change is a read, a change and a write of what the file
// holds at that moment, made while this process holds the advisory lock
// DIR/storage.lock (platform::FileLock), so two games on one directory never
// write over each other's change. A file that cannot be read as a record (not
// UTF-8, not JSON, values of the wrong type or out of their bounds, a key
// twice, a directory, too large) reads as nothing stored, with one line on
// stderr; the next change keeps its bytes beside it as `data.unreadable`
// (`.1`, `.2`; at most kKeptUnreadable of them, the oldest goes) before it
// writes the new file. A change that fails, or whose record would be larger
// than the reader takes, prints one line naming the file and the reason,
// leaves the old file as it was and returns normally. Nothing is cached:
// each call goes to the file.
//
// Main thread only.
class LocalStorage {
public:
    // The data file's own name in DIR/storage.
    static constexpr const char* kDataFileName = "data";
    // A larger file is no data file of this game.
    static constexpr std::size_t kMaxFileBytes = 64 * 1024;
    // What an unreadable file is renamed with before it is replaced.
    static constexpr const char* kUnreadableSuffix = ".unreadable";
    // How many unreadable files are kept aside at most.
    static constexpr int kKeptUnreadable = 3;

    // The data file under `dataDir` when given, else under the environment's
    // or the platform's directory (protocol::DataDirectory), resolved at the
    // first access. Another `fileName` than "data" makes a file of its own
    // beside the data file (DIR/storage/NAME), kept by the same rules and the
    // same lock: the player's settings are kept so.
    explicit LocalStorage(std::optional<std::string> dataDir = std::nullopt,
                          std::string fileName = kDataFileName);

    // The engine's data file: the one SetDataDirectory chose, else one under
    // the environment's or the platform's directory, made at the first call.
    static LocalStorage& Of(platform::Engine& engine);
    // Chooses the engine's persistent data directory: `dataDir` when given,
    // else the environment's or the platform's, resolved at the first access
    // after this call. Call it once at start-up; tests call it to point an
    // engine's file at a directory of their own. The engine's LocalStorage
    // is a new one from then on.
    static void SetDataDirectory(platform::Engine& engine, std::optional<std::string> dataDir);

    // DIR/storage/data (or the file name given), fixed from the first access
    // on; empty when the platform has no persistent data directory.
    const std::string& StoragePath();
    // DIR/storage.
    std::string StorageDirectory();
    // DIR/storage.lock, the lock every change holds; empty when there is no DIR.
    std::string LockPath();
    // DIR itself; empty when the platform has none.
    std::string DataDirectory();

    // Replaces the whole data file with the JSON text of `data`, creating the
    // storage directory when it is missing.
    template <class T> void Write(const T& data) {
        Update<T>([&](const std::optional<T>&) { return std::optional<T>(data); });
    }

    // Holds the lock, reads the record the file holds now (nothing when none
    // or an unreadable one), and writes what `change` makes of it; when
    // `change` returns nothing the file is left as it was. The storage
    // directory is created when missing. `change` runs once, or not at all
    // when there is no data directory.
    template <class T>
    void Update(const std::function<std::optional<T>(const std::optional<T>&)>& change) {
        UpdateText(
            [](const nlohmann::json& json) { CheckStored(JsonReader::Read<T>(json)); },
            [&](const nlohmann::json& json) -> std::optional<std::string> {
                std::optional<T> current;
                if (json.is_object()) {
                    current = JsonReader::Read<T>(json);
                }
                const std::optional<T> next = change(current);
                if (!next) {
                    return std::nullopt;
                }
                return JsonWriter::Write(*next);
            });
    }

    // The record the data file holds, or nothing when there is no data file,
    // the file holds JSON null, or it cannot be read as a T. Never creates
    // the directory or the file.
    template <class T> std::optional<T> Read() {
        std::optional<T> record;
        ReadText([&](const nlohmann::json& json) {
            T value = JsonReader::Read<T>(json);
            CheckStored(value);
            record = std::move(value);
        });
        return record;
    }

    // The rule a stored best score keeps: plain decimal digits, at most the
    // largest 32-bit signed integer. Throws JsonReadError for any other.
    static void CheckStored(const JsonModel::LocalData& data);
    // The rules stored settings keep: a volume from 0 to 100, a language
    // "auto", "en" or "ja", and a last chain and back number a round can be
    // played with. Throws JsonReadError for any other.
    static void CheckStored(const JsonModel::SettingsFile& data);

private:
    // Reads a parsed JSON object into a record; throws JsonReadError.
    using Reader = std::function<void(const nlohmann::json&)>;

    // The JSON text to write for what the file holds (an object or null),
    // or nothing to leave it.
    using Change = std::function<std::optional<std::string>(const nlohmann::json&)>;

    // Parses the data file and hands a JSON object to `read`.
    void ReadText(const Reader& read);
    void UpdateText(const Reader& fits, const Change& change);

    // The directory asked for, if any.
    std::optional<std::string> dataDir_;
    // The file's name in DIR/storage.
    std::string fileName_;
    // DIR/storage/data, once resolved; empty when there is no DIR.
    std::optional<std::string> storagePath_;
    // Why there is no DIR, when there is none.
    std::string whyNone_;
    // The last complaint about an unreadable file, so that one file's fault
    // is told once, not at every access.
    std::string lastReadComplaint_;
};

} // namespace tileback
