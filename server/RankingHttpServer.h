// SPDX-License-Identifier: MIT
#pragma once

#include "server/RequestContext.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace tileback::server {

// cpp-httplib's server with the connection handling a public service needs.
// httplib gives each connection a worker thread for its whole life, so this
// takes over the keep-alive loop around httplib's request parsing: a
// connection may wait only a short while between requests, must send each
// request whole before a deadline and within a byte budget, and one client
// address may hold only so many connections at once (a crowd of idle or
// slow connections cannot take every worker). Stopping ends the waits
// between requests at once and lets requests in flight finish.
class RankingHttpServer : public httplib::Server {
public:
    struct Limits {
        // Between requests on a connection, and before the first.
        std::chrono::milliseconds idle{2000};
        // From a request's first byte to its last.
        std::chrono::milliseconds request{10000};
        // To send an answer.
        std::chrono::milliseconds write{5000};
        // Head and body of one request.
        std::size_t requestBytes = 32 * 1024;
        std::size_t requestsPerConnection = 1000;
        // Connections one client address may hold at once; 0 for no limit.
        // Trusted proxies are not limited.
        std::size_t connectionsPerClient = 32;
    };

    // Writes the log line of a request: `req` is null for a request that
    // httplib never saw whole (cut off by its deadline or its budget).
    using LogFunction =
        std::function<void(const RequestContext& context, const httplib::Request* req, int status,
                           std::size_t bodyBytes)>;

    RankingHttpServer(Limits limits, std::vector<std::string> trustedProxies, LogFunction log);
    ~RankingHttpServer() override;

    // Binds `host`:`port` (0 picks a free port) with a listen queue fit for
    // bursts of connections; returns the port, or -1.
    int Bind(const std::string& host, int port);
    // Ends the waits between requests, refuses to start new ones, and stops
    // accepting; listen_after_bind() returns once every connection has ended.
    void Shutdown();
    bool Stopping() const { return stopping_.load(); }

    // The request this thread is serving; only valid inside httplib's handlers.
    static RequestContext& Current();

    const Limits& GetLimits() const { return limits_; }

private:
    bool process_and_close_socket(socket_t sock) override;
    bool TakeSlot(const std::string& key);
    void GiveSlot(const std::string& key);
    void CloseGently(int fd) const;

    Limits limits_;
    std::vector<std::string> trusted_;
    LogFunction log_;
    std::atomic<bool> stopping_{false};
    int stopFd_ = -1;
    std::mutex slotsMutex_;
    std::unordered_map<std::string, std::size_t> slots_;
};

} // namespace tileback::server
