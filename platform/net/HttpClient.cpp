// SPDX-License-Identifier: MIT
// The client's streams over this platform's transport (HttpTransport.h):
// what a subscription starts, what disposing it stops, and the deliveries
// of Poll(), the same on every platform.
#include "platform/net/HttpClient.h"

#include "platform/net/HttpTransport.h"
#include "platform/net/Redact.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>

namespace platform::net {

std::string Describe(const HttpRequest& request) {
    return std::string(MethodName(request.method)) + " " + RedactUrl(request.url);
}

std::exception_ptr ErrorOf(int status, const std::string& message, const std::string& url) {
    return std::make_exception_ptr(HttpError(status, RedactFor(message, url)));
}

std::uint32_t Millis(double seconds, double fallback) {
    if (!std::isfinite(seconds) || seconds <= 0.0) {
        seconds = fallback;
    }
    return static_cast<std::uint32_t>(
        std::max(1L, std::lround(std::min(seconds, 86400.0) * 1000.0)));
}

struct HttpClient::State {
    explicit State(Limits l) : limits(l), transport(HttpTransport::Make()) {}

    Limits limits;
    std::unique_ptr<HttpTransport> transport;
    bool polling = false;
};

HttpClient::HttpClient() : HttpClient(Limits{}) {}

HttpClient::HttpClient(Limits limits) : state_(std::make_shared<State>(limits)) {}

HttpClient::~HttpClient() {
    assert(!state_->polling && "an HttpClient must not be destroyed from inside its Poll()");
}

namespace {

// A stream whose every subscription begins with `start` (returning the id
// that disposing it aborts), or, once the client is gone, fails with `gone`.
// (State is the client's, deduced: a private type that is not named here.)
template <typename State, typename Start, typename Gone>
rx::Observable<HttpResponse> Deferred(std::weak_ptr<State> weak, Start start, Gone gone) {
    return rx::Observable<HttpResponse>::Create(
        [weak, start, gone](rx::Observer<HttpResponse> observer) -> Disposable {
            std::shared_ptr<State> state = weak.lock();
            if (!state) {
                observer.OnError(gone());
                return Disposable();
            }
            const std::uint64_t id = start(*state, std::move(observer));
            return Disposable([weak, id] {
                if (std::shared_ptr<State> s = weak.lock()) {
                    s->transport->Abort(id);
                }
            });
        });
}

} // namespace

rx::Observable<HttpResponse> HttpClient::Send(HttpRequest request) {
    auto shared = std::make_shared<const HttpRequest>(std::move(request));
    return Deferred(
        std::weak_ptr<State>(state_),
        [shared](State& state, rx::Observer<HttpResponse> observer) {
            return state.transport->Start(*shared, state.limits, std::move(observer));
        },
        [shared] {
            return ErrorOf(0, Describe(*shared) + ": the HTTP client has shut down", shared->url);
        });
}

rx::Observable<HttpResponse> HttpClient::Fail(std::exception_ptr error) {
    return Deferred(
        std::weak_ptr<State>(state_),
        [error](State& state, rx::Observer<HttpResponse> observer) {
            return state.transport->QueueFailure(error, std::move(observer));
        },
        [error] { return error; });
}

void HttpClient::Poll() {
    // Held for the whole call, so a delivery that ends the client cannot end its state under us.
    const std::shared_ptr<State> keep = state_;
    assert(!keep->polling && "HttpClient::Poll() must not be called from a delivery");
    if (keep->polling) {
        return;
    }
    struct Polling {
        State& s;
        explicit Polling(State& state) : s(state) { s.polling = true; }
        ~Polling() { s.polling = false; }
    } polling{*keep};
    // Deliveries may start or abort other requests. One aborted here whose
    // outcome is already collected has a stopped observer and hears nothing;
    // one started here goes out at the next Poll().
    for (HttpTransport::Delivery& d : keep->transport->Collect()) {
        if (d.response) {
            d.observer.OnNext(*d.response);
            d.observer.OnCompleted();
        } else {
            d.observer.OnError(d.error);
        }
    }
}

std::size_t HttpClient::InFlight() const {
    return state_->transport->InFlight();
}

const HttpClient::Limits& HttpClient::GetLimits() const {
    return state_->limits;
}

void HttpClient::SetLimits(const Limits& limits) {
    state_->limits = limits;
}

} // namespace platform::net
