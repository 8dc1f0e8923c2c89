// SPDX-License-Identifier: MIT
#pragma once

#include "protocol/Endpoints.h"
#include "protocol/ServerDefaults.h"
#include "server/AccessToken.h"
#include "server/HttpFront.h"
#include "server/Metrics.h"
#include "server/RankingService.h"
#include "server/RateLimiter.h"
#include "server/Standings.h"
#include "server/StaticFiles.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace tileback::server {

class RankingStore;
class RequestLog;

// The ranking server: the endpoints under the base path
// "/ranking____<token>/", over HTTP, with the checks every request passes
// before it reaches the rules: the rate limit per client, the token (a wrong
// one is a bare 404), the method, the form's type and size. Answers to the
// right token allow pages of any origin to read them (CORS), and an OPTIONS
// request there is answered as a browser's preflight: the token in the path
// stays the only key. Health, readiness and metrics are served at their own
// paths outside the base path. With a web root it also serves that folder's files
// (the browser build's page) at every other path, and at
// "/tileback-ranking.json" its own base path, which the page reads to find
// the ranking at its own origin. Routing and the checks run on the HTTP
// front's event threads; the store is only used on its work pool (a cached
// ranking that is known current is answered at once, to the public and to
// a player who asks by POST alike). Owns the HTTP front;
// the store and the log belong to the caller and must outlive it. Used by
// main() and, in-process, by the tests.
class RankingServer {
public:
    static constexpr const char* kDirectory = protocol::ServerDefaults::kDirectory;
    // The largest form body taken; the game's are well under 1 KiB.
    static constexpr std::size_t kMaxBodyBytes = 4096;
    // The largest registration: its fields and the largest round record in
    // base64url (4/3 of protocol::RoundRecord::kMaxBytes), with room to spare.
    static constexpr std::size_t kMaxRegistBytes = 96 * 1024;

    struct Config {
        std::string host = "127.0.0.1";
        // 0 picks a free port.
        int port = protocol::ServerDefaults::kPort;
        // Work threads: the most database operations at once.
        std::size_t threads = 256;
        // Event threads; 0 for one a processor.
        std::size_t ioThreads = 0;
        // Requests a second per client address (bursts of twice that); 0 is no limit.
        double rate = 10.0;
        // Load balancers whose X-Forwarded-For names the client.
        std::vector<std::string> trustedProxies;
        HttpFront::Limits limits;
        // A folder to serve at the paths outside the base path; empty for none.
        std::string webRoot;
        // The key of the players' public handles (PlayerHandles); a secret
        // like the token, kept beside it.
        std::string handleKey;
        // Rounds handed out and replayed.
        RoundRules rounds;
        // How long a setting's kept score distribution serves after a best changed.
        std::chrono::milliseconds standingsStaleFor = Standings::Options{}.staleFor;
    };

    // Where a page served from the web root learns the base path.
    static constexpr const char* kAboutPath = protocol::Endpoints::kAbout;
    // For the operator, outside the token's path and the rate limit: the
    // process is up (always 200); the database answers (200, else 503); the
    // counters in Prometheus' text format.
    static constexpr const char* kHealthPath = "/healthz";
    static constexpr const char* kReadyPath = "/readyz";
    static constexpr const char* kMetricsPath = "/metrics";

    // Throws ServerError when the web root is given and is not a directory.
    RankingServer(Config config, RankingStore& store, AccessToken token, RequestLog& log);
    ~RankingServer();
    RankingServer(const RankingServer&) = delete;
    RankingServer& operator=(const RankingServer&) = delete;

    // Binds and starts serving on threads of its own. Throws ServerError when
    // the address cannot be bound.
    void Start();
    // Stops taking connections, lets requests in flight finish, and returns
    // once every connection has ended. Harmless when not started or stopped already.
    void Stop();
    // Whether the server is still accepting connections.
    bool Running() const;

    int Port() const { return port_; }
    // The base URL; without `withToken` the token is written as "<token>".
    std::string BaseUrl(bool withToken) const;
    // The address of the web root's index, "http://HOST:PORT/".
    std::string PageUrl() const;
    RankingService& Service() { return service_; }
    Standings& StandingsService() { return standings_; }
    const Metrics& Counters() const { return metrics_; }

private:
    HttpFront::Plan Route(const HttpRequest& req, RequestContext& ctx);
    // Answers what lies outside the base path: a file of the web root, the base path, or 404.
    HttpFront::Plan ServeOutside(const HttpRequest& req, RequestContext& ctx);
    // Answers /healthz, /readyz and /metrics.
    HttpFront::Plan ServeOperations(const HttpRequest& req, RequestContext& ctx);
    // The work of an endpoint on the pool, answering 503 when the store fails.
    HttpFront::Plan OnStore(std::function<Answer(const HttpRequest&)> work, bool readBody);
    void Log(const RequestContext& ctx, int status, std::size_t bodyBytes);

    Config config_;
    RankingStore& store_;
    AccessToken token_;
    RequestLog& log_;
    RankingService service_;
    Standings standings_;
    RateLimiter limiter_;
    Metrics metrics_;
    std::string prefix_;
    std::unique_ptr<StaticFiles> files_;
    HttpFront http_;
    int port_ = 0;
};

} // namespace tileback::server
