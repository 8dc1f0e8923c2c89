// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <string>

namespace tileback::server {

// What the server learns about one request while serving it, for the log
// line and for the connection: who sent it, what it asked for, which
// endpoint it named, why it was refused, and whether the connection must
// close after the answer (an unread body would otherwise be taken for the
// next request). One lives in the coroutine of its connection for each
// request; the work pool's thread holds it while the connection waits.
struct RequestContext {
    std::chrono::steady_clock::time_point start;
    // The peer's address, then the client's once resolved.
    std::string client;
    // Empty until the request's head was read whole.
    std::string method;
    // The target up to any query, as sent.
    std::string path;
    bool query = false;
    // The path below the base path, once the token matched.
    std::string endpoint;
    bool tokenMatched = false;
    std::string reason;
    bool closeAfter = false;
};

} // namespace tileback::server
