// SPDX-License-Identifier: MIT
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace tileback::server {

// Where the server writes its lines: one for each request, plus the start and
// stop lines. Lines gather in memory and a thread of the log's own writes
// them out at least every 100 ms, at every 64 KiB, and when the log closes,
// so that the event threads log at full speed and never wait for the disk;
// if the disk falls far behind, lines are dropped and their number logged.
// Safe to call from any thread.
class RequestLog {
public:
    // Appends to `file`, made with mode 0600 if missing; an empty path writes
    // to standard error. Throws ServerError when the file cannot be opened.
    explicit RequestLog(const std::string& file);
    ~RequestLog();
    RequestLog(const RequestLog&) = delete;
    RequestLog& operator=(const RequestLog&) = delete;

    // Adds one line; `line` must hold no newline.
    void Write(std::string_view line);
    // Writes out what has gathered.
    void Flush();
    // Writes out what has gathered and opens the file again by its name,
    // so that a log moved away by logrotate is let go (SIGHUP). Throws
    // ServerError when the file cannot be opened; the old one is kept then.
    void Reopen();
    // The file's path, or "standard error".
    const std::string& Where() const { return where_; }
    bool ToFile() const { return fd_ != 2; }

    // The current time as the log writes it: 2026-12-23T11:14:05.123Z.
    static std::string Timestamp();
    // `text` made safe for one line: bytes outside printable ASCII become
    // \xNN, and runs of 12 or more letters and digits (a token, in a path
    // that did not match) become "*"; at most `limit` bytes are kept.
    static std::string Sanitized(std::string_view text, std::size_t limit = 200);

private:
    void WriteOut(const std::string& text);
    // What is to be written out; called with `mutex_` held.
    std::string Take();

    int fd_ = 2;
    std::string file_;
    std::string where_;
    std::mutex mutex_;
    std::string pending_;
    std::size_t dropped_ = 0;
    std::mutex writeMutex_;
    std::condition_variable wake_;
    bool closing_ = false;
    std::thread flusher_;
};

} // namespace tileback::server
