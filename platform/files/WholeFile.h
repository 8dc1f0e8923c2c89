// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// What reading a whole file found.
struct FileContent {
    enum class Status {
        // The file was read: `bytes` holds it.
        Read,
        // There is no such file (nor, perhaps, its directory).
        Missing,
        // Something is there but cannot serve as the file: `reason` says why.
        Unreadable,
    };
    Status status = Status::Missing;
    std::string bytes;
    std::string reason;
};

// Whole-file access for small files that must survive a crash: reading with a
// size cap, so that a huge file or a device in its place is never read whole,
// and replacing a file so that at every moment, power loss included, it holds
// either its old or its new content. All calls run on the main thread.
class WholeFile {
public:
    // Called after every change this class makes to the file system, with the
    // path changed. A platform whose files live in memory until flushed (a
    // browser's IndexedDB-backed file system) flushes here; elsewhere it is empty.
    using AfterChange = std::function<void(const std::string& path)>;

    // Reads the regular file at `path` if it holds at most `maxBytes` bytes.
    // A missing file or directory is Missing; a directory, a device, a larger
    // file or a read error is Unreadable.
    static FileContent Read(const std::string& path, std::size_t maxBytes);

    // Replaces the file at `path` with `bytes`: writes a temporary file beside
    // it, flushes it to disk, renames it over `path` and flushes the
    // directory. Returns why it failed, or nothing; on failure `path` is as it was.
    // A new file gets `mode` less the umask (private by default).
    static std::optional<std::string> Replace(const std::string& path, std::string_view bytes,
                                              unsigned mode = 0600);

    // Appends `bytes` to the file at `path`, creating it (with `mode` less
    // the umask) when missing, and flushes it to disk before it returns, so
    // that what was appended survives a crash; one interrupted by a crash
    // may leave a torn tail, which the file's reader must expect. Returns
    // why it failed, or nothing.
    static std::optional<std::string> Append(const std::string& path, std::string_view bytes,
                                             unsigned mode = 0600);

    // Cuts the file at `path` to its first `size` bytes and flushes it.
    // Returns why it failed, or nothing.
    static std::optional<std::string> Truncate(const std::string& path, std::size_t size);

    // Creates `dir` and its missing parents. Returns why it failed, or nothing.
    static std::optional<std::string> CreateDirectories(const std::string& dir);

    // The first name among `path + suffix`, `path + suffix + ".1"`, ...
    // `".99"` that nothing holds; empty when all are taken.
    static std::string FreeName(const std::string& path, const std::string& suffix);

    // Renames whatever is at `path` (file or directory) to FreeName(path,
    // suffix), so that an earlier one is never overwritten; `movedTo`
    // receives the name. Returns why it failed, or nothing.
    static std::optional<std::string> MoveAside(const std::string& path, const std::string& suffix,
                                                std::string& movedTo);

    // Installs the hook run after each change; an empty one removes it.
    static void SetAfterChange(AfterChange hook);
};

} // namespace platform
