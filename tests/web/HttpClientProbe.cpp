// SPDX-License-Identifier: MIT
// The browser's HttpClient (platform/net/HttpTransportFetch.cpp) run for real:
// a page loads this program with a JSON list of requests as its one argument
// and gets back, through Module.print, one JSON line per request saying how
// it ended, then {"done":true}. The requests go one after another, each on a
// client with the limits it names, polled once a browser paint as the game
// polls it; the page's test (tests/web-browser) serves the answers and checks
// the lines. A request with "abortAfterMs" is disposed after that long and
// reports whether anything was delivered before.
#include "platform/net/HttpClient.h"

#include <emscripten.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using platform::net::HttpClient;
using platform::net::HttpError;
using platform::net::HttpRequest;
using platform::net::HttpResponse;

struct Probe {
    nlohmann::json cases;
    std::size_t next = 0;
    std::unique_ptr<HttpClient> client;
    platform::Disposable subscription;
    nlohmann::json line;
    bool ended = false;
    double startedAt = 0.0;
    std::optional<double> abortAfterMs;
};

Probe& TheProbe() {
    static Probe probe;
    return probe;
}

void Print(const nlohmann::json& line) {
    std::printf("%s\n", line.dump().c_str());
    std::fflush(stdout);
}

void StartCase() {
    Probe& p = TheProbe();
    const nlohmann::json& c = p.cases[p.next];
    HttpClient::Limits limits;
    limits.connectTimeout = c.value("connect", limits.connectTimeout);
    limits.totalTimeout = c.value("total", limits.totalTimeout);
    limits.maxAnswerBytes = c.value("cap", limits.maxAnswerBytes);
    p.subscription = platform::Disposable();
    p.client = std::make_unique<HttpClient>(limits);
    p.line = {{"name", c.value("name", "")}};
    p.ended = false;
    p.startedAt = emscripten_get_now();
    p.abortAfterMs = c.contains("abortAfterMs")
                         ? std::optional<double>(c["abortAfterMs"].get<double>())
                         : std::nullopt;
    const std::string url = c.value("url", "");
    const HttpRequest request =
        c.value("method", "GET") == "POST"
            ? HttpRequest{platform::net::HttpMethod::Post, url, c.value("body", "")}
            : HttpRequest::Get(url);
    p.subscription = p.client->Send(request).Subscribe(
        [](const HttpResponse& r) {
            Probe& q = TheProbe();
            q.line["ok"] = true;
            q.line["status"] = r.status;
            q.line["body"] = r.body;
        },
        [](std::exception_ptr error) {
            Probe& q = TheProbe();
            q.line["ok"] = false;
            try {
                std::rethrow_exception(error);
            } catch (const HttpError& e) {
                q.line["status"] = e.Status();
                q.line["message"] = e.what();
            } catch (const std::exception& e) {
                q.line["status"] = -1;
                q.line["message"] = e.what();
            }
            q.ended = true;
        },
        [] { TheProbe().ended = true; });
}

void Frame() {
    Probe& p = TheProbe();
    if (p.next >= p.cases.size()) {
        return;
    }
    if (!p.client) {
        StartCase();
        return;
    }
    p.client->Poll();
    const double elapsed = emscripten_get_now() - p.startedAt;
    if (!p.ended && p.abortAfterMs && elapsed >= *p.abortAfterMs) {
        p.subscription.Dispose();
        p.line["aborted"] = true;
        p.line["delivered"] = p.line.contains("ok");
        p.line["inFlight"] = p.client->InFlight();
        p.ended = true;
    }
    if (!p.ended) {
        return;
    }
    p.line["ms"] = elapsed;
    Print(p.line);
    p.client.reset();
    if (++p.next == p.cases.size()) {
        Print({{"done", true}});
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        Print({{"error", "give the requests as one JSON argument"}});
        return 2;
    }
    TheProbe().cases = nlohmann::json::parse(argv[1], nullptr, false);
    if (!TheProbe().cases.is_array() || TheProbe().cases.empty()) {
        Print({{"error", "the argument is no JSON list of requests"}});
        return 2;
    }
    emscripten_set_main_loop(Frame, 0, 0);
    return 0;
}
