// SPDX-License-Identifier: MIT
#include "server/RequestLog.h"

#include "server/ServerError.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace tileback::server {

namespace {

// Gathers log lines in memory under one mutex and writes them to a descriptor under another, so a
// slow disk does not hold up callers of Write. Write appends to the pending text; the flusher
// thread, Flush and the destructor each empty it with Take and pass the result to WriteOut.
// Sanitized and Timestamp are helpers that touch none of this shared state.
constexpr std::size_t kFlushAt = 64 * 1024;
// Lines held while the file cannot keep up; more are dropped, and counted.
constexpr std::size_t kMostPending = 64 * 1024 * 1024;

bool IsAlnum(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

} // namespace

namespace {

int OpenLog(const std::string& file) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        throw ServerError("cannot open log " + file + ": " + std::strerror(errno));
    }
    return fd;
}

} // namespace

RequestLog::RequestLog(const std::string& file) : file_(file) {
    if (file.empty()) {
        where_ = "standard error";
    } else {
        fd_ = OpenLog(file);
        where_ = file;
    }
    // Started last, once the descriptor is set, since the thread uses it from its first pass.
    flusher_ = std::thread([this] {
        std::unique_lock lock(mutex_);
        while (!closing_) {
            // Ends after 100 ms even if little has gathered, so a quiet server's lines still reach
            // the file; WriteOut ignores an empty text.
            wake_.wait_for(lock, std::chrono::milliseconds(100),
                           [&] { return closing_ || pending_.size() >= kFlushAt; });
            std::string text = Take();
            // Released for the write, so that Write can go on adding lines meanwhile.
            lock.unlock();
            WriteOut(text);
            lock.lock();
        }
    });
}

RequestLog::~RequestLog() {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    wake_.notify_all();
    flusher_.join();
    // The flusher may see closing_ and end without another pass; this writes what was left.
    Flush();
    if (fd_ != 2) {
        ::close(fd_);
    }
}

void RequestLog::Write(std::string_view line) {
    bool full = false;
    {
        std::lock_guard lock(mutex_);
        // Tested before the line is added, so the text may pass the bound by one line.
        if (pending_.size() >= kMostPending) {
            ++dropped_;
            return;
        }
        pending_.append(line);
        pending_.push_back('\n');
        full = pending_.size() >= kFlushAt;
    }
    // The flusher writes; a caller (an event thread) never waits for the disk.
    if (full) {
        wake_.notify_one();
    }
}

std::string RequestLog::Take() {
    std::string text;
    // Swapping leaves pending_ empty at once and keeps the time under the lock short, however much
    // has gathered.
    text.swap(pending_);
    // Lines are dropped only while the text is full, so the notice belongs after the lines that
    // were kept.
    if (dropped_ > 0) {
        text += Timestamp() + " tileback-ranking: " + std::to_string(dropped_) +
                " log lines dropped: the log could not be written fast enough\n";
        dropped_ = 0;
    }
    return text;
}

void RequestLog::Flush() {
    std::string text;
    {
        std::lock_guard lock(mutex_);
        text = Take();
    }
    WriteOut(text);
}

void RequestLog::Reopen() {
    Flush();
    if (file_.empty()) {
        return;
    }
    // Opened before the old descriptor is closed, so a throw here leaves the log writing where it
    // did.
    const int fresh = OpenLog(file_);
    // Keeps WriteOut from using the descriptor while it is closed and replaced.
    std::lock_guard lock(writeMutex_);
    ::close(fd_);
    fd_ = fresh;
}

void RequestLog::WriteOut(const std::string& text) {
    if (text.empty()) {
        return;
    }
    // One writer at a time keeps the lines in order and whole.
    std::lock_guard lock(writeMutex_);
    std::size_t done = 0;
    // write may take only part of the text; the loop goes on from the first byte not yet written.
    while (done < text.size()) {
        const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return; // A log that cannot be written must not stop the server.
        }
        done += static_cast<std::size_t>(n);
    }
}

std::string RequestLog::Timestamp() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[64];
    std::snprintf(text, sizeof(text), "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                  static_cast<int>(millis));
    return text;
}

std::string RequestLog::Sanitized(std::string_view text, std::size_t limit) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < text.size() && out.size() < limit;) {
        std::size_t run = 0;
        while (i + run < text.size() && IsAlnum(text[i + run])) {
            ++run;
        }
        if (run >= 12) {
            out.push_back('*');
            i += run;
            continue;
        }
        if (run > 0) {
            out.append(text.substr(i, run));
            i += run;
            continue;
        }
        const auto b = static_cast<unsigned char>(text[i]);
        // Quotes and backslashes are escaped too, so a backslash in the result always begins an
        // escape: a newline becomes \x0a and a quote \x22.
        if (b >= 0x20 && b < 0x7f && b != '"' && b != '\\') {
            out.push_back(text[i]);
        } else {
            out += "\\x";
            out.push_back(kHex[b >> 4]);
            out.push_back(kHex[b & 0x0f]);
        }
        ++i;
    }
    // The loop tests the limit only between pieces, so a short run or an escape may overshoot it;
    // the excess is cut here.
    if (out.size() > limit) {
        out.resize(limit);
    }
    return out;
}

} // namespace tileback::server
