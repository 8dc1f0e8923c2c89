// SPDX-License-Identifier: MIT
#include "server/RankingHttpServer.h"

#include "server/ClientAddress.h"
#include "server/ConnectionStream.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cassert>

namespace tileback::server {

namespace {

// Points at the context on the worker's stack while process_request runs, and is null otherwise.
// Being one pointer per thread, it lets handlers and the logger reach their own request through
// Current() without a lock.
thread_local RequestContext* t_current = nullptr;

constexpr int kListenQueue = 1024;
// After the answer that ends a connection, what the client still sends is
// read and dropped for a short while, so that closing does not reset the
// connection before the client has read the answer.
constexpr auto kLinger = std::chrono::milliseconds(500);
constexpr std::size_t kLingerBytes = 64 * 1024;

// Written by hand because it answers requests that were cut off before httplib could respond. The
// zero length tells the client that no body follows.
void SendPlain(ConnectionStream& strm, int status, const char* reason) {
    std::string head = "HTTP/1.1 " + std::to_string(status) + " " + reason +
                       "\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";
    strm.write(head.data(), head.size());
    strm.Flush();
}

} // namespace

RankingHttpServer::RankingHttpServer(Limits limits, std::vector<std::string> trustedProxies,
                                     LogFunction log)
    : limits_(limits), log_(std::move(log)) {
    // These are compared as plain strings with a connection's peer address, so each is first
    // brought to one canonical spelling.
    for (const std::string& proxy : trustedProxies) {
        trusted_.push_back(ClientAddress::Canonical(proxy));
    }
    stopFd_ = eventfd(0, EFD_CLOEXEC);
    // Rounds up to whole seconds and never below 1: 1500 ms gives 2, and 200 ms gives 1.
    const auto seconds = [](std::chrono::milliseconds ms) {
        return static_cast<time_t>(std::max<long long>(1, (ms.count() + 999) / 1000));
    };
    // httplib writes these into its Keep-Alive header; the loop below keeps them.
    set_keep_alive_timeout(seconds(limits_.idle));
    set_keep_alive_max_count(limits_.requestsPerConnection);
    // Runs on the worker thread inside process_request, while Current() still finds the request's
    // context. That is why closeAfter, set here, is seen by the connection loop afterwards.
    set_logger([this](const httplib::Request& req, const httplib::Response& res) {
        RequestContext& ctx = Current();
        // An answer httplib made itself (a malformed request) ends the connection.
        if (!ctx.routed && res.status >= 400) {
            ctx.closeAfter = true;
        }
        if (log_) {
            // A file of the web root is sent in pieces by a provider: its length counts.
            log_(ctx, &req, res.status, res.body.empty() ? res.content_length_ : res.body.size());
        }
    });
}

RankingHttpServer::~RankingHttpServer() {
    if (stopFd_ >= 0) {
        ::close(stopFd_);
    }
}

RequestContext& RankingHttpServer::Current() {
    assert(t_current && "only valid while a request is served");
    // Outside a request (never in use) a scratch context keeps callers safe.
    thread_local RequestContext scratch;
    return t_current ? *t_current : scratch;
}

int RankingHttpServer::Bind(const std::string& host, int port) {
    // Both ways of binding come down to a port number, or -1 on failure, so one check covers them.
    const int bound = port == 0 ? bind_to_any_port(host) : (bind_to_port(host, port) ? port : -1);
    if (bound <= 0) {
        return -1;
    }
    // httplib listens with a queue of 5; a burst of clients needs more.
    ::listen(svr_sock_, kListenQueue);
    return bound;
}

void RankingHttpServer::Shutdown() {
    // The flag is set before the wake-up, so a worker woken by the event already sees Stopping()
    // as true. The write reaches workers that were waiting before the flag changed.
    stopping_ = true;
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(stopFd_, &one, sizeof(one));
    stop();
}

bool RankingHttpServer::TakeSlot(const std::string& key) {
    if (limits_.connectionsPerClient == 0) {
        return true;
    }
    std::lock_guard lock(slotsMutex_);
    // A client seen for the first time gets an entry of 0 here. With a limit of 32, the 32nd
    // connection raises the count to 32 and the 33rd is refused without changing it.
    std::size_t& held = slots_[key];
    if (held >= limits_.connectionsPerClient) {
        if (held == 0) {
            slots_.erase(key);
        }
        return false;
    }
    ++held;
    return true;
}

void RankingHttpServer::GiveSlot(const std::string& key) {
    if (limits_.connectionsPerClient == 0) {
        return;
    }
    std::lock_guard lock(slotsMutex_);
    auto it = slots_.find(key);
    // Must run once for each successful TakeSlot. Dropping an entry at zero keeps the map to
    // clients that hold a connection now.
    if (it != slots_.end() && --it->second == 0) {
        slots_.erase(it);
    }
}

void RankingHttpServer::CloseGently(int fd) const {
    ::shutdown(fd, SHUT_WR);
    const auto until = std::chrono::steady_clock::now() + kLinger;
    std::array<char, 4096> scratch{};
    std::size_t dropped = 0;
    while (dropped < kLingerBytes) {
        // The time left is worked out again on each pass, so a client that keeps trickling bytes
        // cannot stretch the total wait past kLinger.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            break;
        }
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) {
            break;
        }
        // Zero means the client has closed its side, and a negative result is an error or nothing
        // to read; both end the wait. MSG_DONTWAIT keeps the call from blocking even if poll
        // reported data.
        const ssize_t n = ::recv(fd, scratch.data(), scratch.size(), MSG_DONTWAIT);
        if (n <= 0) {
            break;
        }
        dropped += static_cast<std::size_t>(n);
    }
    ::close(fd);
}

bool RankingHttpServer::process_and_close_socket(socket_t sock) {
    ConnectionStream strm(sock, stopFd_, limits_.write);
    const std::string peer = strm.RemoteIp();
    // The same flag guards taking the slot here and giving it back at the end, so the count stays
    // balanced.
    const bool trusted = std::find(trusted_.begin(), trusted_.end(), peer) != trusted_.end();
    const std::string key = ClientAddress::Key(peer);
    if (!trusted && !TakeSlot(key)) {
        // Too many connections from this address: closed before reading anything.
        ::close(sock);
        return true;
    }
    // Turns off the delaying of small writes, so a short answer on a kept-alive connection leaves
    // at once.
    const int on = 1;
    ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));

    bool gentle = false;
    for (std::size_t served = 0; served < limits_.requestsPerConnection; ++served) {
        if (!strm.WaitForRequest(limits_.idle, Stopping())) {
            break;
        }
        RequestContext ctx;
        ctx.start = std::chrono::steady_clock::now();
        ctx.client = peer;
        // Must be set before process_request and cleared right after it, because ctx ends with
        // this pass of the loop.
        t_current = &ctx;
        strm.BeginRequest(ctx.start + limits_.request, limits_.requestBytes);
        // With 1000 requests allowed, the pass where served is 999 is the last. Passing this on
        // lets httplib announce the close in its answer.
        const bool last = Stopping() || served + 1 == limits_.requestsPerConnection;
        bool clientClosed = false;
        const bool answered = process_request(strm, last, clientClosed, nullptr);
        t_current = nullptr;
        // Only when nothing has been written yet: otherwise a second status line would land in the
        // middle of an answer. If both limits were hit, the timeout decides and the status is 408.
        if (!answered && strm.Written() == 0 && (strm.TimedOut() || strm.OverBudget())) {
            const int status = strm.TimedOut() ? 408 : 431;
            ctx.reason = strm.TimedOut() ? "request not received in time" : "request too large";
            SendPlain(strm, status,
                      strm.TimedOut() ? "Request Timeout" : "Request Header Fields Too Large");
            if (log_) {
                log_(ctx, nullptr, status, 0);
            }
            gentle = true;
            break;
        }
        const bool sent = strm.Flush();
        // The exchange did not complete or the stream has ended, so there is no answer worth
        // lingering for and the socket is closed directly.
        if (!answered || !sent || strm.Ended()) {
            break;
        }
        if (clientClosed || last || ctx.closeAfter) {
            gentle = true;
            break;
        }
    }
    strm.Flush();
    if (gentle) {
        CloseGently(sock);
    } else {
        ::close(sock);
    }
    // Given back only after the socket is closed, so a connection that is still lingering counts
    // towards its client's limit.
    if (!trusted) {
        GiveSlot(key);
    }
    return true;
}

} // namespace tileback::server
