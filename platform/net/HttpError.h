// SPDX-License-Identifier: MIT
#pragma once

#include <stdexcept>
#include <string>

namespace platform::net {

// Why a web request failed, as the error of its stream. `status` is the HTTP
// status of an answer outside 2xx (or of a 2xx answer whose body the caller
// could not use), and 0 when no whole answer arrived: no connection, a
// transport error, a time-out, an answer over the size cap, an aborted
// transfer. The message names the method and the URL with its access token
// replaced, so it is safe to print; callers show players none of it.
class HttpError : public std::runtime_error {
public:
    HttpError(int status, const std::string& message)
        : std::runtime_error(message), status_(status) {}

    // The HTTP status, or 0 for a transport failure.
    int Status() const { return status_; }

private:
    int status_;
};

} // namespace platform::net
