// SPDX-License-Identifier: MIT
// The browser's HttpClient: each request is an emscripten_fetch (an
// XMLHttpRequest of the page) whose callbacks come from the browser's event
// loop between frames. They only record how the transfer ended; Poll()
// delivers, so outcomes reach their observers on the main thread from
// Poll() alone, as on a desktop. The limits are kept as the desktop's
// transport keeps them: the total time-out by the request's own timeout, the
// connect time-out by a timer of the page that fails a request whose answer
// has not begun (a page sees no earlier point of a connection; and a browser
// holds back the start of an answer whose type it must sniff, text/plain
// for one, until it has seen enough of it: the ranking's are JSON), the size cap
// by the request's progress and its last byte count. A request the server's
// cross-origin answer does not allow ends, as the browser reports it, with no
// status: a failure with status 0, like a refused connection.
#include "platform/net/HttpTransport.h"

#include <emscripten.h>
#include <emscripten/eventloop.h>
#include <emscripten/fetch.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform::net {

namespace {

// "10 s" or "250 ms".
std::string Duration(std::uint32_t millis) {
    return millis % 1000 == 0 ? std::to_string(millis / 1000) + " s"
                              : std::to_string(millis) + " ms";
}

bool StartsWithNoCase(const std::string& text, const char* prefix) {
    const std::size_t n = std::strlen(prefix);
    if (text.size() < n) {
        return false;
    }
    for (std::size_t i = 0; i < n; ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != prefix[i]) {
            return false;
        }
    }
    return true;
}

// XMLHttpRequest's ready state once the answer's status and headers are in.
constexpr unsigned short kHeadersReceived = 2;

const char* const kFormHeaders[] = {"Content-Type", "application/x-www-form-urlencoded", nullptr};

// One request in flight: its fetch, what it sends, and once it has ended,
// what it delivers at the next Poll().
struct Transfer {
    std::uint64_t id = 0;
    // The client's list of ended transfers, which this one joins when it ends.
    std::vector<std::uint64_t>* endedIds = nullptr;
    emscripten_fetch_t* fetch = nullptr;
    HttpRequest request;
    rx::Observer<HttpResponse> observer;
    std::size_t cap = 0;
    std::uint32_t connectMillis = 0;
    std::uint32_t totalMillis = 0;
    double startedAt = 0.0;
    long connectTimer = 0;
    // Inside emscripten_fetch(): a callback may come before it returns the fetch.
    bool starting = false;
    bool ended = false;
    std::optional<HttpResponse> response;
    std::exception_ptr error;
};

class FetchTransport final : public HttpTransport {
public:
    FetchTransport() = default;
    FetchTransport(const FetchTransport&) = delete;
    FetchTransport& operator=(const FetchTransport&) = delete;
    ~FetchTransport() override {
        for (auto& [id, transfer] : transfers) {
            Release(*transfer);
        }
    }

    // Stops the fetch and its timer; no callback reaches the transfer after.
    static void Release(Transfer& t) {
        if (t.connectTimer != 0) {
            emscripten_clear_timeout(t.connectTimer);
            t.connectTimer = 0;
        }
        if (t.fetch && !t.starting) {
            t.fetch->userData = nullptr;
            emscripten_fetch_close(t.fetch);
            t.fetch = nullptr;
        }
    }

    // Records how `t` ended and stops its fetch.
    static void End(Transfer& t, std::optional<HttpResponse> response, std::exception_ptr error) {
        if (t.ended) {
            return;
        }
        t.ended = true;
        t.response = std::move(response);
        t.error = std::move(error);
        t.endedIds->push_back(t.id);
        Release(t);
    }

    static void Fail(Transfer& t, int status, const std::string& why) {
        End(t, std::nullopt, ErrorOf(status, Describe(t.request) + ": " + why, t.request.url));
    }

    static Transfer* Of(emscripten_fetch_t* fetch) {
        return fetch ? static_cast<Transfer*>(fetch->userData) : nullptr;
    }

    static std::size_t Bytes(std::uint64_t n) {
        return static_cast<std::size_t>(std::min<std::uint64_t>(n, SIZE_MAX));
    }

    static std::string OverCap(const Transfer& t) {
        return "the answer is larger than " + std::to_string(t.cap) + " bytes";
    }

    static void OnSuccess(emscripten_fetch_t* fetch) {
        Transfer* t = Of(fetch);
        if (!t || t->ended) {
            return;
        }
        if (Bytes(fetch->numBytes) > t->cap) {
            Fail(*t, 0, OverCap(*t));
            return;
        }
        HttpResponse response;
        response.status = fetch->status;
        if (fetch->data && fetch->numBytes > 0) {
            response.body.assign(fetch->data, Bytes(fetch->numBytes));
        }
        End(*t, std::move(response), nullptr);
    }

    static void OnError(emscripten_fetch_t* fetch) {
        Transfer* t = Of(fetch);
        if (!t || t->ended) {
            return;
        }
        const int status = fetch->status;
        if (status != 0) {
            Fail(*t, status, "HTTP " + std::to_string(status));
            return;
        }
        const double elapsed = emscripten_get_now() - t->startedAt;
        if (elapsed + 50.0 >= static_cast<double>(t->totalMillis)) {
            Fail(*t, 0, "no whole answer within " + Duration(t->totalMillis));
        } else {
            // The browser tells no more: no connection, or an answer this
            // page's origin may not read (the server sent no CORS headers).
            Fail(*t, 0, "no answer (no connection, or one the server does not allow this page)");
        }
    }

    static void OnProgress(emscripten_fetch_t* fetch) {
        Transfer* t = Of(fetch);
        if (!t || t->ended) {
            return;
        }
        // The whole size when the server announced it, else what has come.
        if (Bytes(fetch->totalBytes) > t->cap || Bytes(fetch->dataOffset) > t->cap) {
            Fail(*t, 0, OverCap(*t));
        }
    }

    static void OnConnectTimeout(void* user) {
        auto* t = static_cast<Transfer*>(user);
        t->connectTimer = 0;
        if (t->ended || !t->fetch || t->fetch->readyState >= kHeadersReceived) {
            return;
        }
        Fail(*t, 0, "no answer began within " + Duration(t->connectMillis));
    }

    std::uint64_t QueueFailure(std::exception_ptr error,
                               rx::Observer<HttpResponse> observer) override {
        auto t = std::make_unique<Transfer>();
        t->id = nextId++;
        t->endedIds = &ended;
        t->observer = std::move(observer);
        t->ended = true;
        t->error = std::move(error);
        ended.push_back(t->id);
        const std::uint64_t id = t->id;
        transfers.emplace(id, std::move(t));
        return id;
    }

    std::uint64_t Start(const HttpRequest& request, const HttpClient::Limits& limits,
                        rx::Observer<HttpResponse> observer) override {
        if (!StartsWithNoCase(request.url, "http://") &&
            !StartsWithNoCase(request.url, "https://")) {
            return QueueFailure(
                ErrorOf(0, Describe(request) + ": only http and https are spoken", request.url),
                std::move(observer));
        }
        auto transfer = std::make_unique<Transfer>();
        Transfer& t = *transfer;
        t.id = nextId++;
        t.endedIds = &ended;
        t.request = request;
        t.observer = std::move(observer);
        t.cap = limits.maxAnswerBytes;
        t.connectMillis = Millis(limits.connectTimeout, 10.0);
        t.totalMillis = Millis(limits.totalTimeout, 30.0);
        t.startedAt = emscripten_get_now();
        const std::uint64_t id = t.id;
        transfers.emplace(id, std::move(transfer));

        emscripten_fetch_attr_t attr;
        emscripten_fetch_attr_init(&attr);
        std::strcpy(attr.requestMethod, MethodName(t.request.method));
        attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY | EMSCRIPTEN_FETCH_REPLACE;
        attr.timeoutMSecs = t.totalMillis;
        attr.userData = &t;
        attr.onsuccess = &FetchTransport::OnSuccess;
        attr.onerror = &FetchTransport::OnError;
        attr.onprogress = &FetchTransport::OnProgress;
        if (t.request.method == HttpMethod::Post) {
            attr.requestHeaders = kFormHeaders;
            attr.requestData = t.request.body.data();
            attr.requestDataSize = t.request.body.size();
        }
        t.starting = true;
        emscripten_fetch_t* fetch = emscripten_fetch(&attr, t.request.url.c_str());
        t.starting = false;
        t.fetch = fetch;
        if (!fetch) {
            if (!t.ended) {
                Fail(t, 0, "cannot start a transfer");
            }
            return id;
        }
        if (t.ended) {
            // It failed at once, inside emscripten_fetch().
            Release(t);
            return id;
        }
        t.connectTimer = emscripten_set_timeout(&FetchTransport::OnConnectTimeout,
                                                static_cast<double>(t.connectMillis), &t);
        return id;
    }

    void Abort(std::uint64_t id) override {
        auto it = transfers.find(id);
        if (it == transfers.end()) {
            return;
        }
        Release(*it->second);
        transfers.erase(it);
        std::erase(ended, id);
    }

    // The browser drives the fetches: this takes out those that ended (and
    // the failures queued), in the order they ended.
    std::vector<Delivery> Collect() override {
        std::vector<Delivery> done;
        for (const std::uint64_t id : ended) {
            if (auto it = transfers.find(id); it != transfers.end()) {
                Transfer& t = *it->second;
                done.push_back({std::move(t.observer), std::move(t.response), std::move(t.error)});
                transfers.erase(it);
            }
        }
        ended.clear();
        return done;
    }

    std::size_t InFlight() const override { return transfers.size(); }

private:
    std::unordered_map<std::uint64_t, std::unique_ptr<Transfer>> transfers;
    // Ids of the transfers that ended (or failures queued), in that order.
    std::vector<std::uint64_t> ended;
    std::uint64_t nextId = 1;
};

} // namespace

std::unique_ptr<HttpTransport> HttpTransport::Make() {
    return std::make_unique<FetchTransport>();
}

} // namespace platform::net
