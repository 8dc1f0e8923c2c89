// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Engine;
}

namespace tileback {

// The ranking work a game has started and the server has not yet taken:
// registrations not yet accepted and a rename not yet confirmed, kept in a
// small file of their own beside the data file (DIR/storage/pending), so that
// a game closed or killed offline sends them at its next start. Every change
// is a read, a change and an atomic write under the data directory's lock
// (the data file's, LocalStorage::LockPath), so two games on one directory
// keep each other's entries. ScoreRegistrations is its only user.
//
// The file is one JSON object, {"registrations":[{"key","chainAndN","score"},
// ...],"rename":NAME or null}, oldest registration first. It holds at most
// kMaxRegistrations registrations: adding one more drops the oldest, with a
// line on stderr. A file that cannot be read as such is told once on stderr
// and counts as nothing pending. Main thread only.
class PendingWork {
public:
    PendingWork() = delete;

    static constexpr std::size_t kMaxRegistrations = 100;

    // One registration waiting for the server: the settings and the score it
    // was made with, and a key that tells it from the others.
    struct Registration {
        std::string key;
        std::string chainAndN;
        std::string score;
        friend bool operator==(const Registration&, const Registration&) = default;
    };

    struct Content {
        std::vector<Registration> registrations;
        std::optional<std::string> rename;
    };

    // DIR/storage/pending; empty when there is no data directory.
    static std::string Path(platform::Engine& engine);
    // What the file holds now; nothing pending when there is no file.
    static Content Read(platform::Engine& engine);
    // Adds `registration` as the newest.
    static void Add(platform::Engine& engine, const Registration& registration);
    // Removes the registration with `key`, when it is there.
    static void Remove(platform::Engine& engine, const std::string& key);
    // Keeps `name` as the rename to send.
    static void SetRename(platform::Engine& engine, const std::string& name);
    // Forgets the pending rename when it is `name` (a later one stays).
    static void ClearRename(platform::Engine& engine, const std::string& name);
};

} // namespace tileback
