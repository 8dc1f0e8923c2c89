// SPDX-License-Identifier: MIT
// The desktop's transport: every request is a transfer on one libcurl multi
// handle, driven without waiting by each Collect().
#include "platform/net/HttpTransport.h"

#include <curl/curl.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform::net {

namespace {

// The first transport built runs libcurl's global set-up; later calls return at once. It has to
// come before any other libcurl call, so the constructor calls it ahead of curl_multi_init().
void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// One transfer in flight: its easy handle, what it sends and what has come back.
struct Transfer {
    // libcurl keeps raw pointers into this object (the URL, the body, the error buffer and the
    // object itself), so it must stay at one address and outlive its easy handle.
    std::uint64_t id = 0;
    CURL* easy = nullptr;
    HttpRequest request;
    std::string answer;
    std::size_t cap = 0;
    // Set by Write when it refuses bytes, so that Finish can tell an oversized answer from other
    // write errors.
    bool overCap = false;
    char errorText[CURL_ERROR_SIZE] = {};
    rx::Observer<HttpResponse> observer;

    // libcurl calls this for each piece of the body as it arrives, from within
    // curl_multi_perform().
    static std::size_t Write(char* data, std::size_t size, std::size_t count, void* user) {
        auto* self = static_cast<Transfer*>(user);
        const std::size_t bytes = size * count;
        // Since answer never grows past cap, the subtraction cannot wrap, whereas adding the sizes
        // could. With a cap of 1000 and 900 bytes held, a piece of 100 is kept and one of 101 is
        // refused whole.
        if (bytes > self->cap - self->answer.size()) {
            self->overCap = true;
            return 0; // any short count makes libcurl stop the transfer
        }
        self->answer.append(data, bytes);
        return bytes;
    }
};

// A failure waiting for the next Poll().
struct PendingFailure {
    std::uint64_t id = 0;
    std::exception_ptr error;
    rx::Observer<HttpResponse> observer;
};

using Outcome = HttpTransport::Delivery;

// Start and QueueFailure fill two containers, and Abort or Collect empties them. Each entry leaves
// exactly once, by whichever of the two reaches it first.
class CurlTransport final : public HttpTransport {
public:
    CurlTransport(const CurlTransport&) = delete;
    CurlTransport& operator=(const CurlTransport&) = delete;
    CurlTransport() {
        InitCurlOnce();
        multi = curl_multi_init();
    }
    ~CurlTransport() override {
        // The easy handles must leave the multi handle before it is cleaned up, and Release must
        // run while the transfers' buffers still exist.
        for (auto& [id, transfer] : transfers) {
            Release(*transfer);
        }
        transfers.clear();
        if (multi) {
            curl_multi_cleanup(multi);
        }
    }

    std::size_t InFlight() const override { return transfers.size() + failures.size(); }

    std::uint64_t QueueFailure(std::exception_ptr error,
                               rx::Observer<HttpResponse> observer) override {
        const std::uint64_t id = nextId++;
        failures.push_back({id, std::move(error), std::move(observer)});
        return id;
    }

    std::uint64_t Start(const HttpRequest& request, const HttpClient::Limits& limits,
                        rx::Observer<HttpResponse> observer) override {
        // Without a multi handle no transfer is ever made, so the caller still gets an id and
        // hears the failure from the next Collect().
        CURL* easy = multi ? curl_easy_init() : nullptr;
        if (!easy) {
            return QueueFailure(
                ErrorOf(0, Describe(request) + ": cannot start a transfer", request.url),
                std::move(observer));
        }
        auto transfer = std::make_unique<Transfer>();
        transfer->id = nextId++;
        transfer->easy = easy;
        // A copy, because the transfer runs on after this call returns and libcurl reads the body
        // from it.
        transfer->request = request;
        transfer->cap = limits.maxAnswerBytes;
        transfer->observer = std::move(observer);
        // Stays valid when the unique_ptr moves into the map and when the map rehashes, as only
        // the pointer to the heap object moves.
        Transfer* t = transfer.get();

        curl_easy_setopt(easy, CURLOPT_URL, t->request.url.c_str());
        // Lets Collect() get from a finished easy handle back to its transfer.
        curl_easy_setopt(easy, CURLOPT_PRIVATE, t);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::Write);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, t);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t->errorText);
        // Keeps libcurl from using signals for its time-outs, which would affect the whole
        // process.
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
#if LIBCURL_VERSION_NUM >= 0x075500
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
#else
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS, long{CURLPROTO_HTTP | CURLPROTO_HTTPS});
#endif
#if LIBCURL_VERSION_NUM >= 0x075700
        // Aborting a transfer whose host name is still resolving would
        // otherwise wait for the resolver thread: let the thread finish alone.
        curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
#endif
        // Millis turns 2.5 seconds into 2500, and 0 or NaN into the fallback, here 10000, so
        // libcurl never sees a 0 and applies its own meaning to it.
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                         static_cast<long>(Millis(limits.connectTimeout, 10.0)));
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS,
                         static_cast<long>(Millis(limits.totalTimeout, 30.0)));
        // Ends a transfer early when the server announces too large a size; Write enforces the
        // same cap on answers that come without one.
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t->cap));
        if (t->request.method == HttpMethod::Post) {
            // libcurl sends these as application/x-www-form-urlencoded.
            curl_easy_setopt(easy, CURLOPT_POST, 1L);
            // The explicit size keeps libcurl from measuring the body with strlen.
            // CURLOPT_POSTFIELDS below does not copy, so the body must not change while the
            // transfer runs.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                             static_cast<curl_off_t>(t->request.body.size()));
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, t->request.body.c_str());
        } else {
            curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        }
        if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
            // The handle never joined the multi handle, so it is only cleaned up. The observer now
            // lives in the transfer and is taken from there, and the failure gets a fresh id,
            // leaving t->id unused.
            curl_easy_cleanup(easy);
            return QueueFailure(
                ErrorOf(0, Describe(request) + ": cannot start a transfer", request.url),
                std::move(t->observer));
        }
        const std::uint64_t id = t->id;
        transfers.emplace(id, std::move(transfer));
        return id;
    }

    void Abort(std::uint64_t id) override {
        if (auto it = transfers.find(id); it != transfers.end()) {
            std::unique_ptr<Transfer> transfer = std::move(it->second);
            transfers.erase(it);
            Release(*transfer);
            return;
        }
        // Reached when the id is no running transfer: it may be a queued failure, including one
        // Start() returned, or an outcome already collected, for which nothing happens.
        std::erase_if(failures, [id](const PendingFailure& f) { return f.id == id; });
    }

    std::vector<Outcome> Collect() override {
        std::vector<Outcome> outcomes;
        for (PendingFailure& f : failures) {
            outcomes.push_back({std::move(f.observer), std::nullopt, std::move(f.error)});
        }
        failures.clear();
        // Also keeps a null multi handle away from the calls below, since transfers exist only
        // when it was created.
        if (transfers.empty()) {
            return outcomes;
        }
        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg != CURLMSG_DONE) {
                continue;
            }
            Transfer* t = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &t);
            // Copied out now because Finish removes the easy handle, after which the message is no
            // longer valid.
            const CURLcode code = message->data.result;
            auto it = t ? transfers.find(t->id) : transfers.end();
            if (it == transfers.end()) {
                continue;
            }
            // Holds the transfer until the end of this pass, so its buffers outlast the handle
            // that Finish releases.
            std::unique_ptr<Transfer> done = std::move(it->second);
            transfers.erase(it);
            outcomes.push_back(Finish(*done, code));
        }
        return outcomes;
    }

private:
    CURLM* multi = nullptr;
    std::unordered_map<std::uint64_t, std::unique_ptr<Transfer>> transfers;
    std::vector<PendingFailure> failures;
    // One counter serves transfers and failures alike, so an id names at most one entry across
    // both containers.
    std::uint64_t nextId = 1;

    // Removal from the multi handle must precede the clean-up. Clearing the pointer makes a second
    // call harmless.
    void Release(Transfer& transfer) {
        if (transfer.easy) {
            curl_multi_remove_handle(multi, transfer.easy);
            curl_easy_cleanup(transfer.easy);
            transfer.easy = nullptr;
        }
    }

    // Takes a finished transfer out of the multi handle and says what it delivers.
    Outcome Finish(Transfer& t, CURLcode code) {
        // Read before Release, which frees the handle that holds it.
        long status = 0;
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
        Release(t);
        const std::string& url = t.request.url;
        // Tested before the general error, because a piece refused by Write comes back as a plain
        // write error that would hide the real cause.
        if (t.overCap || code == CURLE_FILESIZE_EXCEEDED) {
            return {std::move(t.observer), std::nullopt,
                    ErrorOf(0,
                            Describe(t.request) + ": the answer is larger than " +
                                std::to_string(t.cap) + " bytes",
                            url)};
        }
        if (code != CURLE_OK) {
            // The error buffer is the more specific text but may be empty; then the code's general
            // description stands in.
            const std::string detail = t.errorText[0] ? t.errorText : curl_easy_strerror(code);
            return {std::move(t.observer), std::nullopt,
                    ErrorOf(0, Describe(t.request) + ": " + detail, url)};
        }
        const int code3 = static_cast<int>(status);
        // Redirects are not followed, so a 302 ends here as an error with status 302, while a 204
        // succeeds with an empty body.
        if (code3 < 200 || code3 > 299) {
            return {std::move(t.observer), std::nullopt,
                    ErrorOf(code3, Describe(t.request) + ": HTTP " + std::to_string(code3), url)};
        }
        return {std::move(t.observer), HttpResponse{code3, std::move(t.answer)}, nullptr};
    }
};

} // namespace

std::unique_ptr<HttpTransport> HttpTransport::Make() {
    return std::make_unique<CurlTransport>();
}

} // namespace platform::net
