// SPDX-License-Identifier: MIT
#include "server/RankingServer.h"

#include "protocol/Endpoints.h"
#include "server/ClientAddress.h"
#include "server/RequestLog.h"
#include "server/ServerError.h"
#include "server/StoreError.h"

#include <cstdio>

namespace tileback::server {

namespace {

// Turns each HTTP request into a plan, which is either a reply given at once or work for the pool,
// where the store may be used. Route resolves the client's address, answers the operator's paths,
// then checks rate, token, endpoint, method, query and form in that order before OnStore wraps a
// call into the ranking or standings service. ReplyOf and Fill turn the service's Answer into an
// HTTP reply and hand its reason to the request's context, from which Log writes its line and
// feeds the metrics. Token, prefix, configuration and file server are set up in the constructor
// and only read while requests are served.
constexpr const char* kRanking = protocol::Endpoints::kRanking;
constexpr const char* kCreatePlayerId = protocol::Endpoints::kCreateId;
constexpr const char* kRegist = protocol::Endpoints::kRegist;
constexpr const char* kUpdateName = protocol::Endpoints::kUpdateName;
constexpr const char* kHandle = protocol::Endpoints::kHandle;
constexpr const char* kRound = protocol::Endpoints::kRound;
constexpr const char* kRoundRecord = protocol::Endpoints::kRoundRecord;
constexpr const char* kRankingOf = protocol::Endpoints::kRankingOf;
constexpr const char* kMyRank = protocol::Endpoints::kMyRank;
constexpr const char* kPercentile = protocol::Endpoints::kPercentile;

// The one thing a client learns when the database fails; the log says more.
constexpr const char* kUnavailable = "database unavailable";

// A shared body wins over a text body and is passed on by pointer. With neither, the reply is the
// bare status without a Content-Type. The context's reason is overwritten even when the answer has
// none.
HttpReply ReplyOf(Answer a, RequestContext& ctx) {
    HttpReply reply;
    reply.message.result(static_cast<unsigned>(a.status));
    if (a.shared) {
        reply.message.set(http::field::content_type, a.contentType);
        reply.shared = std::move(a.shared);
    } else if (!a.body.empty()) {
        reply.message.set(http::field::content_type, a.contentType);
        reply.message.body() = std::move(a.body);
    }
    ctx.reason = std::move(a.reason);
    return reply;
}

// Makes `a` the answer in `reply`; the headers set before (CORS) stay.
void Fill(HttpReply& reply, Answer a, RequestContext& ctx) {
    HttpReply answered = ReplyOf(std::move(a), ctx);
    // Where both sides have a field, the new answer's own value wins. Without this loop the CORS
    // header that Route puts on a plan's reply would be gone once the work has filled it in.
    for (const auto& field : reply.message) {
        if (answered.message.count(field.name_string()) == 0) {
            answered.message.set(field.name_string(), field.value());
        }
    }
    reply = std::move(answered);
}

HttpFront::Plan AnswerNow(HttpReply reply) {
    HttpFront::Plan plan;
    plan.reply = std::move(reply);
    return plan;
}

HttpFront::Plan AnswerNow(int status) {
    HttpReply reply;
    reply.message.result(static_cast<unsigned>(status));
    return AnswerNow(std::move(reply));
}

// A chunked body announces no length, so the presence of Transfer-Encoding is enough. A
// Content-Length of "0" counts as no body, which lets a GET that spells it out pass Route's check.
bool HasBody(const HttpRequest& req) {
    return req.count(http::field::transfer_encoding) > 0 ||
           (req.count(http::field::content_length) > 0 &&
            req[http::field::content_length] != "0");
}

// Compares the media type without regard to case and ignores parameters:
// "Application/X-WWW-Form-Urlencoded; charset=UTF-8" passes.
bool IsFormType(std::string_view type) {
    static constexpr std::string_view kForm = "application/x-www-form-urlencoded";
    if (type.size() < kForm.size()) {
        return false;
    }
    for (std::size_t i = 0; i < kForm.size(); ++i) {
        const char c = type[i];
        const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != kForm[i]) {
            return false;
        }
    }
    // The type must end here or go on with a parameter; a longer type that merely starts with the
    // same letters is refused.
    const std::string_view rest = type.substr(kForm.size());
    return rest.empty() || rest.front() == ';' || rest.front() == ' ';
}

std::string ForwardedFor(const HttpRequest& req) {
    std::string all;
    // The header may come several times. Joining the values in their order with commas gives the
    // same list as a single header would, so the order of the hops is kept for
    // ClientAddress::Resolve.
    const auto [first, last] = req.equal_range("X-Forwarded-For");
    for (auto it = first; it != last; ++it) {
        if (!all.empty()) {
            all.push_back(',');
        }
        all += it->value();
    }
    return all;
}

// A path's percent-escapes decoded; nothing when one is malformed.
std::optional<std::string> DecodedPath(std::string_view path) {
    std::string out;
    out.reserve(path.size());
    const auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') {
            return c - '0';
        }
        if (c >= 'a' && c <= 'f') {
            return c - 'a' + 10;
        }
        if (c >= 'A' && c <= 'F') {
            return c - 'A' + 10;
        }
        return -1;
    };
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (path[i] != '%') {
            out.push_back(path[i]);
            continue;
        }
        // Both digits must lie inside the path: "%4" at the end fails the length test, "%zz" the
        // digit test.
        if (i + 2 >= path.size() || hex(path[i + 1]) < 0 || hex(path[i + 2]) < 0) {
            return std::nullopt;
        }
        // High digit times 16 plus the low one: "%2F" gives 2 * 16 + 15 = 47, a slash. The loop's
        // own step and the 2 below then pass over all three characters.
        out.push_back(static_cast<char>(hex(path[i + 1]) * 16 + hex(path[i + 2])));
        i += 2;
    }
    return out;
}

} // namespace

// The later initialisers read config_, because the parameter has been moved from. http_ is
// declared after the members its callbacks use, so they exist before it and outlive it. The burst
// is twice the rate but at least 1: a rate of 10 allows 20, and 0.2 allows 1 instead of 0.4, which
// is less than a single request.
RankingServer::RankingServer(Config config, RankingStore& store, AccessToken token, RequestLog& log)
    : config_(std::move(config)), store_(store), token_(std::move(token)), log_(log),
      service_(store, PlayerHandles(config_.handleKey), config_.rounds),
      standings_(store, PlayerHandles(config_.handleKey),
                 Standings::Options{config_.standingsStaleFor}),
      limiter_(config_.rate, std::max(1.0, 2.0 * config_.rate)),
      prefix_(std::string("/") + kDirectory + "____"),
      http_(
          [this] {
              HttpFront::Limits limits = config_.limits;
              // Replaces whatever the configuration holds for this limit. Route raises it again
              // for a single plan when a registration is due.
              limits.bodyBytes = kMaxBodyBytes;
              return limits;
          }(),
          config_.trustedProxies, HttpFront::Threads{config_.ioThreads, config_.threads},
          [this](const HttpRequest& req, RequestContext& ctx) { return Route(req, ctx); },
          [this](const RequestContext& ctx, int status, std::size_t bytes) {
              Log(ctx, status, bytes);
          }) {
    // Rewritten in place before any request is routed, because Route hands this list to
    // ClientAddress::Resolve each time.
    for (std::string& proxy : config_.trustedProxies) {
        proxy = ClientAddress::Canonical(proxy);
    }
    if (!config_.webRoot.empty()) {
        files_ = std::make_unique<StaticFiles>(config_.webRoot);
    }
}

RankingServer::~RankingServer() {
    // The front's threads call back into this object, so they have to end before its members are
    // destroyed.
    Stop();
}

void RankingServer::Start() {
    // Keeps the port actually bound, which differs from the configured one when that is 0. BaseUrl
    // and PageUrl read it, so their result is of use after Start. A negative value means the bind
    // failed.
    port_ = http_.Bind(config_.host, config_.port);
    if (port_ < 0) {
        throw ServerError("cannot listen on " + config_.host + ":" + std::to_string(config_.port));
    }
    http_.Start();
}

void RankingServer::Stop() {
    http_.Stop();
}

bool RankingServer::Running() const {
    return http_.Running();
}

std::string RankingServer::BaseUrl(bool withToken) const {
    // PageUrl ends with a slash and prefix_ begins with one, so the first character of prefix_ is
    // dropped.
    return PageUrl() + prefix_.substr(1) + (withToken ? token_.Value() : "<token>") + "/";
}

std::string RankingServer::PageUrl() const {
    // A colon in the host marks an IPv6 address, which a URL needs in brackets to tell it from the
    // port: "::1" becomes "[::1]".
    const std::string host =
        config_.host.find(':') != std::string::npos ? "[" + config_.host + "]" : config_.host;
    return "http://" + host + ":" + std::to_string(port_) + "/";
}

HttpFront::Plan RankingServer::OnStore(std::function<Answer(const HttpRequest&)> work,
                                       bool readBody) {
    HttpFront::Plan plan;
    plan.readBody = readBody;
    // The closure owns `work`, since it runs after OnStore has returned. It may hold `this`
    // because the destructor stops the front first.
    plan.work = [this, work = std::move(work)](const HttpRequest& req, HttpReply& reply,
                                               RequestContext& ctx) {
        Answer a;
        try {
            a = work(req);
        } catch (const StoreError& e) {
            // The client gets the fixed text, while the store's own message goes into the reason
            // and from there to the log. Other exception types are not caught here.
            a = Answer::Refused(503, kUnavailable);
            a.reason = std::string(kUnavailable) + ": " + e.what();
            metrics_.DatabaseError();
        }
        Fill(reply, std::move(a), ctx);
    };
    return plan;
}

HttpFront::Plan RankingServer::Route(const HttpRequest& req, RequestContext& ctx) {
    const bool hasBody = HasBody(req);
    // Until the body is known to be wanted, a reply may leave it unread on the connection, where
    // its bytes would be taken for the next request. Closing avoids that; the flag is cleared
    // below once a form is accepted for reading.
    ctx.closeAfter = hasBody;
    // From here on ctx.client is the resolved address, which both the rate limiter and the log
    // line use.
    ctx.client = ClientAddress::Resolve(ctx.client, ForwardedFor(req), config_.trustedProxies);
    const std::string_view path = ctx.path;
    if (path == kHealthPath || path == kReadyPath || path == kMetricsPath) {
        return ServeOperations(req, ctx);
    }
    const bool outside = path.substr(0, prefix_.size()) != prefix_;
    // The rate guards the ranking: loading the page (half a dozen files,
    // again at each reload) draws nothing from it.
    if (outside && files_) {
        return ServeOutside(req, ctx);
    }
    // The min keeps substr from throwing on a path shorter than the prefix, such as "/"; the rest
    // is then empty.
    const std::string_view rest = path.substr(std::min(path.size(), prefix_.size()));
    // The length test comes first, so that the index and the slice behind it stay in range. The
    // slash must follow the token directly; the endpoint's name starts one past it.
    const bool tokenMatched = !outside && rest.size() > AccessToken::kLength &&
                              rest[AccessToken::kLength] == '/' &&
                              token_.Matches(rest.substr(0, AccessToken::kLength));
    // A page of any origin may read what the token opens, refusals included,
    // so that it sees why rather than a bare failure.
    const auto withCors = [&](HttpFront::Plan plan) {
        if (tokenMatched) {
            plan.reply.message.set(http::field::access_control_allow_origin, "*");
        }
        return plan;
    };
    const auto refuse = [&](Answer a) {
        return withCors(AnswerNow(ReplyOf(std::move(a), ctx)));
    };
    // The limiter runs after the token is compared but before the result is acted on. Wrong tokens
    // thus use up the client's allowance too, and a page holding the right token can still read
    // the 429.
    if (const int wait = limiter_.Take(ClientAddress::Key(ctx.client), RateLimiter::Clock::now());
        wait > 0) {
        metrics_.RateLimited();
        HttpFront::Plan plan = refuse(Answer::Refused(429, "too many requests"));
        plan.reply.message.set(http::field::retry_after, std::to_string(wait));
        return plan;
    }
    // Gets here without a web root, and ends in a 404 that did count against the rate.
    if (outside) {
        return ServeOutside(req, ctx);
    }
    if (!tokenMatched) {
        ctx.reason = "wrong or missing token";
        return AnswerNow(404);
    }
    ctx.tokenMatched = true;
    ctx.endpoint = std::string(rest.substr(AccessToken::kLength + 1));
    // The ranking is also asked for by POST, by a player who may have rows
    // the public does not see. The GETs about one setting take their fields
    // as a query string.
    const bool both = ctx.endpoint == kRanking;
    const bool queried = ctx.endpoint == kRankingOf || ctx.endpoint == kPercentile ||
                         ctx.endpoint == kRoundRecord;
    const bool get = both || ctx.endpoint == kCreatePlayerId || queried;
    const bool post = both || ctx.endpoint == kRegist || ctx.endpoint == kUpdateName ||
                      ctx.endpoint == kHandle || ctx.endpoint == kRound || ctx.endpoint == kMyRank;
    // Sent in Allow and in the preflight's answer. For an unknown endpoint the value is
    // meaningless, but the 404 below comes first.
    const char* methods = both ? "GET, POST" : get ? "GET" : "POST";
    if (!get && !post) {
        ctx.reason = "no such endpoint";
        return withCors(AnswerNow(404));
    }
    // Has to precede the method check, which would answer OPTIONS with 405.
    if (req.method() == http::verb::options) {
        // A browser's preflight: the endpoint's method, with a form's Content-Type.
        HttpFront::Plan plan = withCors(AnswerNow(204));
        auto& m = plan.reply.message;
        m.set(http::field::access_control_allow_methods, methods);
        m.set(http::field::access_control_allow_headers, "Content-Type");
        m.set(http::field::access_control_max_age, "86400");
        return plan;
    }
    const bool isGet = req.method() == http::verb::get;
    if (!(get && isGet) && !(post && req.method() == http::verb::post)) {
        HttpFront::Plan plan = refuse(Answer::Refused(
            405, both ? "use GET or POST" : get ? "use GET" : "use POST"));
        plan.reply.message.set(http::field::allow, methods);
        return plan;
    }
    if (ctx.query && !queried) {
        return refuse(Answer::Refused(400, "no query string is taken"));
    }
    // The other two queried endpoints may come without a query string; they are then given an
    // empty one to judge.
    if (!ctx.query && ctx.endpoint == kRoundRecord) {
        return refuse(Answer::Refused(400, "expected the query id=ID&chainAndN=C-N"));
    }
    if (isGet) {
        if (hasBody) {
            return refuse(Answer::Refused(400, "a GET takes no body"));
        }
        if (queried) {
            const std::string_view target = req.target();
            const auto mark = target.find('?');
            // Takes the text after the first '?' as it stands, undecoded, and copies it, because
            // the closure runs later.
            std::string query(mark == std::string_view::npos ? "" : target.substr(mark + 1));
            return withCors(OnStore(
                [this, endpoint = ctx.endpoint, query = std::move(query)](const HttpRequest&) {
                    if (endpoint == kRoundRecord) {
                        return service_.RoundRecord(query);
                    }
                    return endpoint == kRankingOf ? standings_.RankingOf(query)
                                                  : standings_.Percentile(query);
                },
                false));
        }
        if (ctx.endpoint == kRanking) {
            // Served at once while the cached ranking is known to be current.
            // The answers share the cached body; none copies it.
            if (auto body = service_.CachedRanking()) {
                HttpReply reply;
                reply.message.set(http::field::content_type, "application/json");
                reply.shared = std::move(body);
                return withCors(AnswerNow(std::move(reply)));
            }
            return withCors(OnStore(
                [this](const HttpRequest&) {
                    Answer a;
                    // May render the ranking or wait for another thread that does, so it belongs
                    // on the pool and not on an event thread.
                    a.shared = service_.Ranking();
                    return a;
                },
                false));
        }
        // The other GET endpoints have returned by now, so this is the one that creates a player
        // id.
        return withCors(
            OnStore([this](const HttpRequest&) { return service_.CreatePlayerId(); }, false));
    }
    if (!IsFormType(req[http::field::content_type])) {
        return refuse(Answer::Refused(415, "expected a form (application/x-www-form-urlencoded)"));
    }
    const bool regist = ctx.endpoint == kRegist;
    // A registration may carry its round's record; the other forms are small.
    const std::size_t most = regist ? kMaxRegistBytes : kMaxBodyBytes;
    // Judges the declared length before any of the body is read. At most six digits keep the
    // conversion in range. For a registration the limit is 96 * 1024 = 98304, so "98304" passes
    // and "98305" gets 413. A chunked form has no length to test here; for it the limit travels in
    // plan.bodyBytes.
    if (req.count(http::field::content_length) > 0) {
        const std::string_view length = req[http::field::content_length];
        if (length.size() > 6 || std::stoul(std::string(length)) > most) {
            return refuse(Answer::Refused(413, "form larger than " + std::to_string(most) + " bytes"));
        }
    }
    // The form will be read now, so the connection can serve further requests.
    ctx.closeAfter = false;
    const std::string endpoint = ctx.endpoint;
    HttpFront::Plan plan = OnStore(
        [this, endpoint](const HttpRequest& r) {
            if (endpoint == kRegist) {
                return service_.RegistIfNewRecord(r.body());
            }
            if (endpoint == kUpdateName) {
                return service_.UpdatePlayerName(r.body());
            }
            if (endpoint == kMyRank) {
                return standings_.MyRank(r.body());
            }
            if (endpoint == kHandle) {
                return service_.PlayerHandle(r.body());
            }
            if (endpoint == kRound) {
                return service_.HandOutRound(r.body());
            }
            // The five endpoints above are handled, which leaves the ranking asked for by POST. A
            // new POST endpoint needs its own branch, or it would be answered with the ranking.
            return service_.RankingFor(r.body());
        },
        true);
    plan.bodyBytes = most;
    if (endpoint == kRanking) {
        // Answered from the cached ranking while it is current and holds
        // what the player sees of their own.
        plan.quick = [this](const HttpRequest& r, HttpReply& reply, RequestContext& c) {
            std::optional<Answer> a = service_.CachedRankingFor(r.body());
            // No cached answer: the reply is left untouched, and the work above has to produce it.
            if (!a) {
                return false;
            }
            Fill(reply, std::move(*a), c);
            return true;
        };
    }
    return withCors(std::move(plan));
}

HttpFront::Plan RankingServer::ServeOperations(const HttpRequest& req, RequestContext& ctx) {
    if (req.method() != http::verb::get && req.method() != http::verb::head) {
        HttpFront::Plan plan = AnswerNow(ReplyOf(Answer::Refused(405, "use GET"), ctx));
        plan.reply.message.set(http::field::allow, "GET, HEAD");
        return plan;
    }
    const auto text = [](std::string body, const char* type) {
        HttpReply reply;
        reply.message.set(http::field::content_type, type);
        reply.message.set(http::field::cache_control, "no-store");
        reply.message.body() = std::move(body);
        return AnswerNow(std::move(reply));
    };
    if (ctx.path == kHealthPath) {
        return text("ok\n", "text/plain; charset=utf-8");
    }
    if (ctx.path == kMetricsPath) {
        return text(metrics_.Text(service_.Renders(), http_.OpenConnections()),
                    "text/plain; version=0.0.4; charset=utf-8");
    }
    // The readiness path is what remains. A Ping that throws StoreError becomes a 503 in OnStore.
    HttpFront::Plan plan = OnStore(
        [this](const HttpRequest&) {
            store_.Ping();
            Answer a;
            a.body = "ready\n";
            a.contentType = "text/plain; charset=utf-8";
            return a;
        },
        false);
    // Set on the plan's reply, where Fill keeps it, so the 503 carries it as well as the 200.
    plan.reply.message.set(http::field::cache_control, "no-store");
    return plan;
}

HttpFront::Plan RankingServer::ServeOutside(const HttpRequest& req, RequestContext& ctx) {
    if (!files_) {
        ctx.reason = "wrong or missing token";
        return AnswerNow(404);
    }
    // Other methods on this path fall through to the file server.
    if (ctx.path == kAboutPath &&
        (req.method() == http::verb::get || req.method() == http::verb::head)) {
        // The page of this origin may learn the base path, token and all, as
        // every client of the game must hold it.
        HttpReply reply;
        reply.message.set(http::field::cache_control, "no-store");
        reply.message.set(http::field::content_type, "application/json");
        reply.message.body() = "{\"baseUrl\":\"" + prefix_ + token_.Value() + "/\"}";
        return AnswerNow(std::move(reply));
    }
    // A malformed escape names no file and gets 404. The prefix and kAboutPath are compared with
    // the path as received; the file lookup gets the decoded one.
    const std::optional<std::string> decoded = DecodedPath(ctx.path);
    if (!decoded) {
        return AnswerNow(404);
    }
    return AnswerNow(files_->Serve(req, *decoded));
}

void RankingServer::Log(const RequestContext& ctx, int status, std::size_t bodyBytes) {
    std::string line = RequestLog::Timestamp();
    line.push_back(' ');
    line += RequestLog::Sanitized(ctx.client, 64);
    line.push_back(' ');
    line += ctx.method.empty() ? "-" : RequestLog::Sanitized(ctx.method, 16);
    line.push_back(' ');
    if (ctx.tokenMatched) {
        line += prefix_ + "<token>/" + RequestLog::Sanitized(ctx.endpoint);
    } else if (!ctx.path.empty()) {
        // Decoded first and sanitised afterwards, so that characters hidden behind percent-escapes
        // pass through Sanitized too. A path that cannot be decoded is logged as received.
        line += RequestLog::Sanitized(DecodedPath(ctx.path).value_or(ctx.path));
    } else {
        line += "-";
    }
    // Shows that there was a query but keeps its fields, such as a player's id, out of the log.
    if (ctx.query) {
        line += "?...";
    }
    const auto took = std::chrono::steady_clock::now() - ctx.start;
    // The label the metrics count under: the endpoint, the operator's path without its slash
    // ("healthz"), or "other" for all the rest, so that file names and stray paths do not become
    // labels.
    std::string_view counted = "other";
    if (ctx.tokenMatched) {
        counted = ctx.endpoint;
    } else if (ctx.path == kHealthPath || ctx.path == kReadyPath || ctx.path == kMetricsPath) {
        counted = std::string_view(ctx.path).substr(1);
    }
    metrics_.Request(counted, status, took);
    const double ms = std::chrono::duration<double, std::milli>(took).count();
    char tail[64];
    // Status, body size and time taken, as in " 200 512 1.250ms"; snprintf cuts off what would not
    // fit.
    std::snprintf(tail, sizeof(tail), " %d %zu %.3fms", status, bodyBytes, ms);
    line += tail;
    if (!ctx.reason.empty()) {
        line.push_back(' ');
        line += RequestLog::Sanitized(ctx.reason, 120);
    }
    log_.Write(line);
}

} // namespace tileback::server
