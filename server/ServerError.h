// SPDX-License-Identifier: MIT
#pragma once

#include <stdexcept>
#include <string>

namespace tileback::server {

// A fault that stops the ranking server from starting or from serving a
// request: a bad option, an unreadable token file, a database that cannot be
// opened. Its message is one line meant for the person running the server.
class ServerError : public std::runtime_error {
public:
    explicit ServerError(const std::string& message) : std::runtime_error(message) {}
};

} // namespace tileback::server
