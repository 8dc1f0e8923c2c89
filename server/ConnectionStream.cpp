// SPDX-License-Identifier: MIT
#include "server/ConnectionStream.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tileback::server {

namespace {

// Puts a buffer on each side of a connected socket and bounds its waits with poll. Incoming bytes
// pass through in_, which read refills when it is empty and charges to the request's budget;
// outgoing bytes gather in out_ until Flush sends them. WaitForRequest comes between requests, and
// BeginRequest must follow before anything is read, since it sets the deadline and the budget that
// read obeys.
constexpr std::size_t kWriteChunk = 64 * 1024;

void Address(const sockaddr_storage& sa, std::string& ip, int& port) {
    char text[INET6_ADDRSTRLEN] = {};
    if (sa.ss_family == AF_INET) {
        const auto& a = reinterpret_cast<const sockaddr_in&>(sa);
        inet_ntop(AF_INET, &a.sin_addr, text, sizeof(text));
        port = ntohs(a.sin_port);
    } else if (sa.ss_family == AF_INET6) {
        const auto& a = reinterpret_cast<const sockaddr_in6&>(sa);
        inet_ntop(AF_INET6, &a.sin6_addr, text, sizeof(text));
        port = ntohs(a.sin6_port);
    }
    ip = text;
}

// A deadline already past gives 0, so poll returns at once; a negative number would make it wait
// without limit. The upper bound, about 12 days, fits an int.
int RemainingMs(ConnectionStream::Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - ConnectionStream::Clock::now());
    return static_cast<int>(std::clamp<long long>(left.count(), 0, 1 << 30));
}

} // namespace

ConnectionStream::ConnectionStream(int fd, int stopFd, std::chrono::milliseconds writeTimeout)
    : fd_(fd), stopFd_(stopFd), writeTimeout_(writeTimeout) {
    sockaddr_storage sa{};
    socklen_t len = sizeof(sa);
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&sa), &len) == 0) {
        Address(sa, remoteIp_, remotePort_);
    }
    // The call above may have shrunk `len` to the size of the address it found.
    len = sizeof(sa);
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) == 0) {
        Address(sa, localIp_, localPort_);
    }
}

// True also when the socket failed or hung up; the recv or send that follows reports it. After a
// signal only the time left is waited, so signals cannot stretch the deadline.
bool ConnectionStream::WaitFor(short events, Clock::time_point deadline) const {
    while (true) {
        pollfd p{fd_, events, 0};
        const int rc = ::poll(&p, 1, RemainingMs(deadline));
        if (rc > 0) {
            return true;
        }
        if (rc == 0 || errno != EINTR) {
            return false;
        }
    }
}

bool ConnectionStream::WaitForRequest(std::chrono::milliseconds idle, bool stopping) {
    // Bytes read along with the previous request have left the socket, so poll would not see them.
    if (inBegin_ < inEnd_) {
        return true;
    }
    if (stopping) {
        pollfd p{fd_, POLLIN, 0};
        return ::poll(&p, 1, 0) > 0;
    }
    const auto deadline = Clock::now() + idle;
    while (true) {
        pollfd fds[2] = {{fd_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
        const int rc = ::poll(fds, 2, RemainingMs(deadline));
        if (rc < 0 && errno == EINTR) {
            continue;
        }
        if (rc <= 0) {
            return false;
        }
        // The client is looked at before the stop, so a request arriving together with it still
        // counts.
        if (fds[0].revents != 0) {
            return true;
        }
        // The server is stopping and this connection has nothing to say.
        return false;
    }
}

void ConnectionStream::BeginRequest(Clock::time_point deadline, std::size_t budget) {
    deadline_ = deadline;
    budget_ = budget;
    written_ = 0;
    timedOut_ = false;
    overBudget_ = false;
}

bool ConnectionStream::is_readable() const {
    return inBegin_ < inEnd_ || WaitFor(POLLIN, deadline_);
}

bool ConnectionStream::is_writable() const {
    return WaitFor(POLLOUT, Clock::now() + writeTimeout_);
}

ssize_t ConnectionStream::read(char* ptr, size_t size) {
    if (size == 0) {
        return 0;
    }
    if (inBegin_ == inEnd_) {
        // An answer written before reading on (100 Continue) must go out first.
        if (!Flush()) {
            return -1;
        }
        // Checked before recv, because a recv of zero bytes returns 0 and would look like the end
        // of the stream. With a budget of 5000, full reads take 4096 and then 904 bytes, and the
        // next one ends here.
        if (budget_ == 0) {
            overBudget_ = true;
            return -1;
        }
        while (true) {
            if (!WaitFor(POLLIN, deadline_)) {
                timedOut_ = true;
                return -1;
            }
            const ssize_t n = ::recv(fd_, in_.data(), std::min(in_.size(), budget_), MSG_DONTWAIT);
            if (n > 0) {
                budget_ -= static_cast<std::size_t>(n);
                inBegin_ = 0;
                inEnd_ = static_cast<std::size_t>(n);
                break;
            }
            if (n == 0) {
                ended_ = true;
                return 0;
            }
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                return -1;
            }
        }
    }
    const std::size_t n = std::min(size, inEnd_ - inBegin_);
    std::memcpy(ptr, in_.data() + inBegin_, n);
    inBegin_ += n;
    return static_cast<ssize_t>(n);
}

// Success means only that the bytes were taken; a failed send shows at a later chunk or Flush.
ssize_t ConnectionStream::write(const char* ptr, size_t size) {
    out_.append(ptr, size);
    written_ += size;
    if (out_.size() >= kWriteChunk && !Flush()) {
        return -1;
    }
    return static_cast<ssize_t>(size);
}

bool ConnectionStream::Flush() {
    std::size_t done = 0;
    // One deadline covers the whole buffer, so a client taking a few bytes at a time cannot hold
    // the thread beyond it.
    const auto deadline = Clock::now() + writeTimeout_;
    while (done < out_.size()) {
        const ssize_t n =
            ::send(fd_, out_.data() + done, out_.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            if (WaitFor(POLLOUT, deadline)) {
                continue;
            }
        }
        // The unsent rest is dropped too: a later Flush would start from the front and repeat
        // bytes that already left.
        out_.clear();
        return false;
    }
    out_.clear();
    return true;
}

void ConnectionStream::get_remote_ip_and_port(std::string& ip, int& port) const {
    ip = remoteIp_;
    port = remotePort_;
}

void ConnectionStream::get_local_ip_and_port(std::string& ip, int& port) const {
    ip = localIp_;
    port = localPort_;
}

} // namespace tileback::server
