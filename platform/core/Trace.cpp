// SPDX-License-Identifier: MIT
#include "platform/core/Trace.h"

#include <cerrno>
#include <cstring>

namespace platform {

// Writes events as JSON lines through a C file handle, where a null file_ means the trace is off.
// Write and Close record an error only while failure_ is empty, so the first one stays readable
// after the file is shut, until the next Open clears it.
Trace::~Trace() {
    Close();
}

std::optional<std::string> Trace::Open(const std::string& path) {
    Close();
    failure_.reset();
    errno = 0;
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) {
        return errno != 0 ? std::strerror(errno) : "cannot be opened";
    }
    path_ = path;
    return std::nullopt;
}

void Trace::Fail(int error) {
    if (!failure_) {
        failure_ = path_ + ": cannot be written: " +
                   (error != 0 ? std::strerror(error) : "the write failed");
    }
    std::fclose(file_);
    file_ = nullptr;
}

void Trace::Write(std::string_view type, nlohmann::json fields) {
    if (!file_) {
        return;
    }
    nlohmann::ordered_json line;
    line["t"] = clock_.Time();
    line["frame"] = clock_.FrameCount();
    line["type"] = type;
    // A field named "t", "frame" or "type" replaces the value set above but keeps its place in the
    // line.
    for (auto& [key, value] : fields.items()) {
        line[key] = value;
    }
    // Text that is not UTF-8 (a --set value, a name typed) shows as U+FFFD
    // rather than stopping the game.
    std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    text += '\n';
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size() || std::fflush(file_) != 0) {
        Fail(errno);
    }
}

std::optional<std::string> Trace::Close() {
    if (file_) {
        errno = 0;
        const int flushed = std::fflush(file_);
        // Saved before fclose can overwrite errno, so a failed flush is reported with its own
        // reason.
        const int error = errno;
        const int closed = std::fclose(file_);
        file_ = nullptr;
        if ((flushed != 0 || closed != 0) && !failure_) {
            failure_ = path_ + ": cannot be written: " +
                       (error != 0   ? std::strerror(error)
                        : errno != 0 ? std::strerror(errno)
                                     : "the close failed");
        }
    }
    // Also reports a failure from an earlier Write, after which Fail has already closed the file.
    return failure_;
}

} // namespace platform
