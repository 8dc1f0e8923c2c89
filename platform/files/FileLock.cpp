// SPDX-License-Identifier: MIT
#include "platform/files/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

FileLock::FileLock(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0) {
        failure_ = std::strerror(errno);
        return;
    }
    while (::flock(fd, LOCK_EX) < 0) {
        if (errno != EINTR) {
            failure_ = std::strerror(errno);
            ::close(fd);
            return;
        }
    }
    fd_ = fd;
}

FileLock::~FileLock() {
    if (fd_ >= 0) {
        // Closing the last descriptor of the open file releases the lock.
        ::close(fd_);
    }
}

} // namespace platform
