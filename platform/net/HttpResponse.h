// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace platform::net {

// A whole answer with a 2xx status, as the item of a request's stream.
struct HttpResponse {
    int status = 0;
    std::string body;
};

} // namespace platform::net
