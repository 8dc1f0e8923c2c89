// SPDX-License-Identifier: MIT
#pragma once

#include <httplib.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <string>

namespace tileback::server {

// One client connection as httplib reads and writes it, with the limits a
// thread-per-connection server needs: a request must arrive whole before its
// deadline and within a byte budget (a client sending a byte a second, or an
// endless header, is cut off), and the answer is written in one send when
// the request is done (the head and the body would otherwise leave as two
// small packets). Used by one worker thread at a time.
class ConnectionStream : public httplib::Stream {
public:
    using Clock = std::chrono::steady_clock;

    // `stopFd` becomes readable when the server stops; waits between requests end then.
    ConnectionStream(int fd, int stopFd, std::chrono::milliseconds writeTimeout);

    // Waits up to `idle` for the first byte of the next request: true when
    // there is something to read (perhaps the end of the stream). Once the
    // server stops, only bytes already sent count.
    bool WaitForRequest(std::chrono::milliseconds idle, bool stopping);
    // Starts a request that must be read by `deadline`, taking at most `budget` bytes.
    void BeginRequest(Clock::time_point deadline, std::size_t budget);
    // Sends what has been written; false when it could not go out in time.
    bool Flush();

    bool TimedOut() const { return timedOut_; }
    bool OverBudget() const { return overBudget_; }
    // Whether the peer closed its side.
    bool Ended() const { return ended_; }
    // Bytes written since BeginRequest.
    std::size_t Written() const { return written_; }
    const std::string& RemoteIp() const { return remoteIp_; }

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* ptr, size_t size) override;
    ssize_t write(const char* ptr, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    socket_t socket() const override { return fd_; }

private:
    bool WaitFor(short events, Clock::time_point deadline) const;

    int fd_;
    int stopFd_;
    std::chrono::milliseconds writeTimeout_;
    std::string remoteIp_;
    int remotePort_ = 0;
    std::string localIp_;
    int localPort_ = 0;

    std::array<char, 4096> in_{};
    std::size_t inBegin_ = 0;
    std::size_t inEnd_ = 0;
    std::string out_;

    Clock::time_point deadline_;
    std::size_t budget_ = 0;
    std::size_t written_ = 0;
    bool timedOut_ = false;
    bool overBudget_ = false;
    bool ended_ = false;
};

} // namespace tileback::server
