// SPDX-License-Identifier: MIT
#pragma once

#include "platform/net/HttpClient.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::net {

// The transfers behind an HttpClient, as one platform carries them: libcurl's
// multi handle on a desktop (HttpTransportCurl.cpp), the page's fetch in a
// browser (HttpTransportFetch.cpp); CMake builds one of the two. The client
// (HttpClient.cpp) turns them into streams and delivers their outcomes; a
// transport only starts, stops and collects, and calls no observer itself.
class HttpTransport {
public:
    // What an ended transfer (or a queued failure) delivers at the next Poll().
    struct Delivery {
        rx::Observer<HttpResponse> observer;
        std::optional<HttpResponse> response;
        std::exception_ptr error;
    };

    // This platform's transport.
    static std::unique_ptr<HttpTransport> Make();

    virtual ~HttpTransport() = default;

    // Starts sending `request` within `limits` for `observer`; returns its id.
    virtual std::uint64_t Start(const HttpRequest& request, const HttpClient::Limits& limits,
                                rx::Observer<HttpResponse> observer) = 0;
    // Queues `error` for `observer` at the next Poll(); returns its id.
    virtual std::uint64_t QueueFailure(std::exception_ptr error,
                                       rx::Observer<HttpResponse> observer) = 0;
    // Stops a transfer or drops a queued failure; it delivers nothing.
    virtual void Abort(std::uint64_t id) = 0;
    // Drives the transfers as far as they go without waiting, and takes out
    // what has ended since the last call (queued failures first).
    virtual std::vector<Delivery> Collect() = 0;
    // Transfers and failures not yet collected or aborted.
    virtual std::size_t InFlight() const = 0;
};

// "GET http://host/dir____<token>/path": how messages name a request, its
// token redacted.
std::string Describe(const HttpRequest& request);

// An HttpError with `status` and `message`, any secret of `url` redacted.
std::exception_ptr ErrorOf(int status, const std::string& message, const std::string& url);

// A time-out in whole milliseconds, at least 1 (a transport may read 0 as
// "none"); `fallback` seconds where `seconds` is not a positive number.
std::uint32_t Millis(double seconds, double fallback);

} // namespace platform::net
