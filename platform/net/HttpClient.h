// SPDX-License-Identifier: MIT
#pragma once

#include "platform/net/HttpError.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResponse.h"
#include "platform/rx/Observable.h"

#include <cstddef>
#include <exception>
#include <memory>

namespace platform::net {

// The game's HTTP client: every request is a transfer on one libcurl multi
// handle that the frame loop drives by calling Poll() once a frame, so a
// request never holds up a frame (host names resolve on libcurl's resolver
// thread; nothing here waits on a socket). In a browser a request is a fetch
// of the page instead (HttpTransportFetch.cpp), which needs the server's CORS
// answer. Outcomes are delivered from Poll(), on the main thread, never from
// anywhere else.
//
// Send() returns a deferred single-result stream: nothing is sent until a
// subscription, each subscription sends its own request, and a subscription
// hears either one HttpResponse (a 2xx status with the whole body) followed by
// completion, or one HttpError. Disposing a subscription aborts its transfer
// and delivers nothing. Every transfer has a connect time-out, a total
// time-out and a cap on the answer's size; reaching one is a failure.
// Redirects are not followed and only http and https are spoken.
//
// Not thread-safe: create, send, poll and destroy on the main thread. The
// client must not be destroyed from inside its own Poll(). Destroying it
// aborts every transfer silently; streams and subscriptions may outlive it
// (a later subscription fails at once).
class HttpClient {
public:
    // What every transfer may take; changes apply to transfers started later.
    struct Limits {
        // Seconds to set up the connection, name resolution included.
        double connectTimeout = 10.0;
        // Seconds for the whole transfer, from the start to the last byte.
        double totalTimeout = 30.0;
        // The largest answer body accepted; a larger one fails as soon as it shows.
        std::size_t maxAnswerBytes = 4 * 1024 * 1024;
    };

    // A client with the default limits.
    HttpClient();
    explicit HttpClient(Limits limits);
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;
    ~HttpClient();

    // The stream of one request, sent anew for every subscription.
    rx::Observable<HttpResponse> Send(HttpRequest request);
    // A stream that fails with `error` at the next Poll() after each
    // subscription, as a request would: for requests refused before sending.
    rx::Observable<HttpResponse> Fail(std::exception_ptr error);

    // Drives every transfer as far as it can go without waiting, then
    // delivers the outcomes of those that ended. Called once a frame.
    void Poll();

    // Transfers started and not yet delivered or aborted.
    std::size_t InFlight() const;
    const Limits& GetLimits() const;
    void SetLimits(const Limits& limits);

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace platform::net
