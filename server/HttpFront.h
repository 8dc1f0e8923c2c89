#pragma once

#include "server/RequestContext.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace tileback::server {

namespace http = boost::beast::http;

// A request as the front hands it on: the head once it is read, and the body
// too when the router asked for it.
using HttpRequest = http::request<http::string_body>;

// An answer: the message (status, headers, a body held in memory), a body
// shared with other answers, or, for a file of the web root, the part of a
// file that is sent as its body. The
// front sets the framing fields (Content-Length, Connection), and sends no
// body to a HEAD.
struct HttpReply {
    http::response<http::string_body> message;
    struct FilePart {
        std::filesystem::path path;
        std::uint64_t offset = 0;
        std::uint64_t length = 0;
    };
    std::optional<FilePart> file;
    // A body held by others too (the cached ranking), sent in the place of
    // the message's own without being copied.
    std::shared_ptr<const std::string> shared;
};

// The server's HTTP/1.1 front: an event-driven server on Boost.Asio with
// Beast's parser, where an open connection costs a socket and a timer, never
// a thread. A few event threads read and write every connection; what
// touches the database runs on a bounded pool of work threads, so a slow
// query never holds up the event loop. Framing is that of RFC 9112, strictly:
// a request must say its body's length one way (Content-Length or a single
// final chunked), or have none; anything ambiguous is answered 400 and the
// connection closed, since a proxy in front may have read it differently.
// Each connection may wait only a short while between requests, must send a
// request whole before a deadline and within a byte budget, and one client
// address may hold only so many connections at once. Stopping closes the
// connections that wait between requests at once and lets requests in
// flight finish. Used by RankingServer; the router, a plan's quick answer
// and the log function it is given are called on the event threads, the
// work on the pool.
class HttpFront {
public:
    struct Limits {
        // Between requests on a connection, and before the first.
        std::chrono::milliseconds idle{2000};
        // From a request's first byte to its last.
        std::chrono::milliseconds request{10000};
        // To send an answer (each piece of a file's, on its own).
        std::chrono::milliseconds write{5000};
        // Head of one request.
        std::size_t requestBytes = 32 * 1024;
        // Body of one request, where the router reads one.
        std::size_t bodyBytes = 4096;
        std::size_t requestsPerConnection = 1000;
        // Connections one client address may hold at once; 0 for no limit.
        // Trusted proxies are not limited.
        std::size_t connectionsPerClient = 32;
    };

    // What the router makes of a request's head: an answer at once, or work
    // for the pool (after the body is read, when `readBody`).
    struct Plan {
        HttpReply reply;
        // Runs on the work pool and fills in `reply`; the request holds its
        // body then. Empty: `reply` is the answer.
        std::function<void(const HttpRequest&, HttpReply&, RequestContext&)> work;
        // Tried first, on the event thread, once the body is read: fills in
        // `reply` and answers true when the work need not go to the pool (an
        // answer from memory). Must never wait.
        std::function<bool(const HttpRequest&, HttpReply&, RequestContext&)> quick;
        bool readBody = false;
        // The largest body taken for this request; 0: Limits::bodyBytes.
        std::size_t bodyBytes = 0;
    };
    using Router = std::function<Plan(const HttpRequest&, RequestContext&)>;
    // Writes the log line of a request; `ctx.method` is empty for a request
    // whose head never arrived whole.
    using LogFunction =
        std::function<void(const RequestContext& ctx, int status, std::size_t bodyBytes)>;

    struct Threads {
        // Event threads; 0: one a processor.
        std::size_t io = 0;
        // Work threads, the most database operations at once.
        std::size_t work = 256;
    };

    HttpFront(Limits limits, std::vector<std::string> trustedProxies, Threads threads,
              Router router, LogFunction log);
    ~HttpFront();
    HttpFront(const HttpFront&) = delete;
    HttpFront& operator=(const HttpFront&) = delete;

    // Binds `host`:`port` (0 picks a free port); returns the port, or -1.
    int Bind(const std::string& host, int port);
    // Starts serving on the event threads.
    void Start();
    // Ends the waits between requests, stops accepting, and returns once
    // every connection has ended. Harmless when not started or stopped already.
    void Stop();
    // Whether the server still accepts connections.
    bool Running() const { return accepting_.load(); }
    bool Stopping() const { return stopping_.load(); }
    // Connections open now.
    std::size_t OpenConnections() const { return open_.load(); }

    const Limits& GetLimits() const { return limits_; }

    // The problem with how a request's head frames its body, for the answer
    // (400, 411 or 501) before anything more is read; 0 when it is sound.
    static int FramingProblem(const HttpRequest& head, std::string& reason);

private:
    class Connection;
    struct Loop;

    void Accept();
    // Serves an accepted socket on `loop`, unless its address holds its
    // share of connections already.
    void Admit(boost::asio::ip::tcp::socket socket, Loop& loop);
    bool TakeSlot(const std::string& key);
    void GiveSlot(const std::string& key);

    Limits limits_;
    std::vector<std::string> trusted_;
    Router router_;
    LogFunction log_;
    std::vector<std::unique_ptr<Loop>> loops_;
    std::size_t nextLoop_ = 0;
    boost::asio::thread_pool work_;
    std::vector<std::thread> threads_;
    std::atomic<bool> accepting_{false};
    std::atomic<bool> stopping_{false};
    std::atomic<std::size_t> open_{0};
    bool started_ = false;
    bool stopped_ = false;
    std::mutex slotsMutex_;
    std::unordered_map<std::string, std::size_t> slots_;
};

} // namespace tileback::server
