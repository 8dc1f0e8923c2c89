// SPDX-License-Identifier: MIT
#include "platform/files/WholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

namespace platform {
namespace {

WholeFile::AfterChange& AfterChangeHook() {
    static WholeFile::AfterChange hook;
    return hook;
}

void Changed(const std::string& path) {
    if (const auto& hook = AfterChangeHook()) {
        hook(path);
    }
}

std::string ErrnoText(int error) {
    return std::strerror(error);
}

// Closes a descriptor on every path out of a function.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int Get() const { return fd_; }
    // Closes now and reports the close's own error, which is where some file
    // systems first report a failed write.
    int Close() {
        int result = ::close(fd_);
        fd_ = -1;
        return result < 0 ? errno : 0;
    }

private:
    int fd_;
};

std::string DirectoryOf(const std::string& path) {
    std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

int WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

} // namespace

FileContent WholeFile::Read(const std::string& path, std::size_t maxBytes) {
    FileContent content;
    // Non-blocking, so a pipe left in the file's place cannot stall the game.
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.Get() < 0) {
        int error = errno;
        if (error == ENOENT || error == ENOTDIR) {
            content.status = FileContent::Status::Missing;
        } else {
            content.status = FileContent::Status::Unreadable;
            content.reason = ErrnoText(error);
        }
        return content;
    }
    content.status = FileContent::Status::Unreadable;
    struct stat info {};
    if (::fstat(fd.Get(), &info) < 0) {
        content.reason = ErrnoText(errno);
        return content;
    }
    if (S_ISDIR(info.st_mode)) {
        content.reason = "it is a directory";
        return content;
    }
    if (!S_ISREG(info.st_mode)) {
        content.reason = "it is not a regular file";
        return content;
    }
    const std::string tooLarge = "it is larger than " + std::to_string(maxBytes) + " bytes";
    if (static_cast<std::size_t>(info.st_size) > maxBytes) {
        content.reason = tooLarge;
        return content;
    }
    // Room for the size fstat gave and a byte more, which tells a file that
    // grew since; one that did is read on, up to one byte more than allowed.
    // (Room for the most allowed, made up front, would cost every small read
    // a write of megabytes.)
    const std::size_t limit = maxBytes + 1;
    std::string bytes(std::min(limit, static_cast<std::size_t>(info.st_size) + 1), '\0');
    std::size_t total = 0;
    for (;;) {
        if (total == bytes.size()) {
            if (bytes.size() == limit) {
                break;
            }
            bytes.resize(std::min(limit, bytes.size() * 2));
        }
        ssize_t n = ::read(fd.Get(), bytes.data() + total, bytes.size() - total);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            content.reason = ErrnoText(errno);
            return content;
        }
        if (n == 0) {
            break;
        }
        total += static_cast<std::size_t>(n);
    }
    if (total > maxBytes) {
        content.reason = tooLarge;
        return content;
    }
    bytes.resize(total);
    content.status = FileContent::Status::Read;
    content.bytes = std::move(bytes);
    return content;
}

namespace {

// Writes `bytes`, flushes them to disk and closes the file: the errno of the
// first step that failed, or 0.
int WriteSyncedAndClose(Descriptor& fd, std::string_view bytes) {
    int error = WriteAll(fd.Get(), bytes);
    if (error == 0 && ::fsync(fd.Get()) < 0) {
        error = errno;
    }
    if (error == 0) {
        error = fd.Close();
    }
    return error;
}

} // namespace

std::optional<std::string> WholeFile::Replace(const std::string& path, std::string_view bytes,
                                              unsigned mode) {
    // One temporary name per process, so that two running copies of the game
    // never write into each other's temporary file.
    const std::string temporary = path + ".tmp." + std::to_string(::getpid());
    Descriptor fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
                         static_cast<mode_t>(mode)));
    if (fd.Get() < 0) {
        return ErrnoText(errno);
    }
    int error = WriteSyncedAndClose(fd, bytes);
    if (error == 0 && ::rename(temporary.c_str(), path.c_str()) < 0) {
        error = errno;
    }
    if (error != 0) {
        ::unlink(temporary.c_str());
        return ErrnoText(error);
    }
    // The rename is durable only once the directory is on disk. The new
    // content is in place either way, so a directory that cannot be flushed
    // (some file systems refuse) is no failure of the write.
    Descriptor dir(::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() >= 0) {
        ::fsync(dir.Get());
    }
    Changed(path);
    return std::nullopt;
}

std::optional<std::string> WholeFile::Append(const std::string& path, std::string_view bytes,
                                             unsigned mode) {
    Descriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC,
                         static_cast<mode_t>(mode)));
    if (fd.Get() < 0) {
        return ErrnoText(errno);
    }
    int error = WriteSyncedAndClose(fd, bytes);
    Changed(path);
    if (error != 0) {
        return ErrnoText(error);
    }
    return std::nullopt;
}

std::optional<std::string> WholeFile::Truncate(const std::string& path, std::size_t size) {
    Descriptor fd(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
    if (fd.Get() < 0) {
        return ErrnoText(errno);
    }
    int error = 0;
    if (::ftruncate(fd.Get(), static_cast<off_t>(size)) < 0 || ::fsync(fd.Get()) < 0) {
        error = errno;
    }
    if (error == 0) {
        error = fd.Close();
    }
    Changed(path);
    if (error != 0) {
        return ErrnoText(error);
    }
    return std::nullopt;
}

std::optional<std::string> WholeFile::CreateDirectories(const std::string& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        return ec.message();
    }
    if (!std::filesystem::is_directory(dir, ec)) {
        return ErrnoText(ENOTDIR);
    }
    return std::nullopt;
}

std::string WholeFile::FreeName(const std::string& path, const std::string& suffix) {
    for (int n = 0; n < 100; ++n) {
        std::string candidate = path + suffix + (n == 0 ? "" : "." + std::to_string(n));
        struct stat info {};
        if (::lstat(candidate.c_str(), &info) < 0 && errno == ENOENT) {
            return candidate;
        }
    }
    return "";
}

std::optional<std::string> WholeFile::MoveAside(const std::string& path, const std::string& suffix,
                                                std::string& movedTo) {
    const std::string name = FreeName(path, suffix);
    if (name.empty()) {
        return "every name from " + path + suffix + " to " + path + suffix + ".99 is taken";
    }
    if (::rename(path.c_str(), name.c_str()) < 0) {
        return ErrnoText(errno);
    }
    Descriptor dir(::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() >= 0) {
        ::fsync(dir.Get());
    }
    movedTo = name;
    Changed(path);
    return std::nullopt;
}

void WholeFile::SetAfterChange(AfterChange hook) {
    AfterChangeHook() = std::move(hook);
}

} // namespace platform
