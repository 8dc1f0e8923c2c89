// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>

namespace platform {

// An advisory lock that running copies of the game take on a lock file
// before they change the files it guards, so that two of them never
// interleave a read and a write of the same file. The lock is the kernel's
// (flock): it is released when the holder closes it, exits or is killed, so
// a crashed game never leaves it held. The lock file itself is never
// removed; it holds nothing.
//
// In a browser each page runs the game on its one thread and keeps its own
// copy of the files in memory, so nothing else can come between a read and
// a write there and the lock takes nothing. Main thread only.
class FileLock {
public:
    // Opens (creating when missing) `path` and waits until this process holds
    // the lock on it. When the file cannot be opened (a read-only or missing
    // directory) the lock is not held and Failure() says why: a change made
    // anyway is then unguarded, and in such a directory it fails by itself.
    explicit FileLock(const std::string& path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Whether the lock is held.
    bool Held() const { return fd_ >= 0; }
    // Why the lock is not held, or nothing.
    const std::optional<std::string>& Failure() const { return failure_; }

private:
    int fd_ = -1;
    std::optional<std::string> failure_;
};

} // namespace platform
