// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <string>

namespace tileback::server {

// What the server learns about one request while serving it, for the log
// line and for the connection: who sent it, which endpoint it named, why it
// was refused, and whether the connection must close after the answer (an
// unread body would otherwise be taken for the next request). One lives on
// the stack of the worker thread for each request.
struct RequestContext {
    std::chrono::steady_clock::time_point start;
    // The peer's address, then the client's once resolved.
    std::string client;
    // The path below the base path, once the token matched.
    std::string endpoint;
    bool tokenMatched = false;
    // Whether the server's own routing saw the request (httplib answers
    // malformed requests itself).
    bool routed = false;
    std::string reason;
    bool closeAfter = false;
};

} // namespace tileback::server
