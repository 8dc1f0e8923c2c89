// SPDX-License-Identifier: MIT
#include "server/RankingServer.h"

#include "platform/core/ParseInt.h"
#include "protocol/Endpoints.h"
#include "server/ClientAddress.h"
#include "server/RequestLog.h"
#include "server/ServerError.h"
#include "server/StoreError.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace tileback::server {

namespace {

constexpr const char* kRanking = protocol::Endpoints::kRanking;
constexpr const char* kCreatePlayerId = protocol::Endpoints::kCreateId;
constexpr const char* kRegist = protocol::Endpoints::kRegist;
constexpr const char* kUpdateName = protocol::Endpoints::kUpdateName;

void Apply(const Answer& a, httplib::Response& res, RequestContext& ctx) {
    res.status = a.status;
    if (!a.body.empty()) {
        res.set_content(a.body, a.contentType.c_str());
    }
    ctx.reason = a.reason;
}

bool HasBody(const httplib::Request& req) {
    return req.has_header("Transfer-Encoding") ||
           (req.has_header("Content-Length") && req.get_header_value("Content-Length") != "0");
}

bool IsFormType(const std::string& type) {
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
    const std::string_view rest = std::string_view(type).substr(kForm.size());
    return rest.empty() || rest.front() == ';' || rest.front() == ' ';
}

std::string ForwardedFor(const httplib::Request& req) {
    std::string all;
    const std::size_t count = req.get_header_value_count("X-Forwarded-For");
    for (std::size_t i = 0; i < count; ++i) {
        if (!all.empty()) {
            all.push_back(',');
        }
        all += req.get_header_value("X-Forwarded-For", i);
    }
    return all;
}

} // namespace

RankingServer::RankingServer(Config config, RankingStore& store, AccessToken token, RequestLog& log)
    : config_(std::move(config)), store_(store), token_(std::move(token)), log_(log),
      service_(store), limiter_(config_.rate, std::max(1.0, 2.0 * config_.rate)),
      prefix_(std::string("/") + kDirectory + "____"),
      http_(config_.limits, config_.trustedProxies,
            [this](const RequestContext& ctx, const httplib::Request* req, int status,
                   std::size_t bytes) { Log(ctx, req, status, bytes); }) {
    for (std::string& proxy : config_.trustedProxies) {
        proxy = ClientAddress::Canonical(proxy);
    }
    if (!config_.webRoot.empty()) {
        files_ = std::make_unique<StaticFiles>(config_.webRoot);
    }
    const std::size_t threads = std::max<std::size_t>(2, config_.threads);
    http_.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    http_.set_payload_max_length(kMaxBodyBytes);
    http_.set_pre_routing_handler(
        [this](const httplib::Request& req, httplib::Response& res) { return Route(req, res); });
    http_.Post(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
        HandleForm(req, res);
    });
}

RankingServer::~RankingServer() {
    Stop();
}

void RankingServer::Start() {
    port_ = http_.Bind(config_.host, config_.port);
    if (port_ < 0) {
        throw ServerError("cannot listen on " + config_.host + ":" + std::to_string(config_.port));
    }
    listener_ = std::thread([this] {
        http_.listen_after_bind();
        listenerDone_ = true;
    });
}

void RankingServer::Stop() {
    if (stopped_ || !listener_.joinable()) {
        return;
    }
    stopped_ = true;
    // httplib ignores a stop that comes before its accept loop has begun.
    while (!http_.is_running() && !listenerDone_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    http_.Shutdown();
    listener_.join();
}

bool RankingServer::Running() const {
    return listener_.joinable() && !listenerDone_;
}

std::string RankingServer::BaseUrl(bool withToken) const {
    return PageUrl() + prefix_.substr(1) + (withToken ? token_.Value() : "<token>") + "/";
}

std::string RankingServer::PageUrl() const {
    const std::string host =
        config_.host.find(':') != std::string::npos ? "[" + config_.host + "]" : config_.host;
    return "http://" + host + ":" + std::to_string(port_) + "/";
}

RankingServer::HandlerResponse RankingServer::Route(const httplib::Request& req,
                                                    httplib::Response& res) {
    RequestContext& ctx = RankingHttpServer::Current();
    ctx.routed = true;
    const bool hasBody = HasBody(req);
    const auto refuse = [&](Answer a) {
        Apply(a, res, ctx);
        // A body left unread would be taken for the next request.
        ctx.closeAfter = ctx.closeAfter || hasBody;
        return HandlerResponse::Handled;
    };
    try {
        ctx.client =
            ClientAddress::Resolve(req.remote_addr, ForwardedFor(req), config_.trustedProxies);
        const std::string_view path = req.path;
        const bool outside = path.substr(0, prefix_.size()) != prefix_;
        // The rate guards the ranking: loading the page (half a dozen files,
        // again at each reload) draws nothing from it.
        if (outside && files_) {
            return ServeOutside(req, res, ctx, hasBody);
        }
        if (const int wait =
                limiter_.Take(ClientAddress::Key(ctx.client), RateLimiter::Clock::now());
            wait > 0) {
            res.set_header("Retry-After", std::to_string(wait));
            return refuse(Answer::Refused(429, "too many requests"));
        }
        const std::string_view rest = path.substr(std::min(path.size(), prefix_.size()));
        if (outside) {
            return ServeOutside(req, res, ctx, hasBody);
        }
        if (rest.size() <= AccessToken::kLength || rest[AccessToken::kLength] != '/' ||
            !token_.Matches(rest.substr(0, AccessToken::kLength))) {
            res.status = 404;
            ctx.reason = "wrong or missing token";
            ctx.closeAfter = hasBody;
            return HandlerResponse::Handled;
        }
        ctx.tokenMatched = true;
        ctx.endpoint = std::string(rest.substr(AccessToken::kLength + 1));
        if (http_.Stopping()) {
            res.set_header("Connection", "close");
        }
        // A page of any origin may read what the token opens.
        res.set_header("Access-Control-Allow-Origin", "*");
        const bool get = ctx.endpoint == kRanking || ctx.endpoint == kCreatePlayerId;
        const bool post = ctx.endpoint == kRegist || ctx.endpoint == kUpdateName;
        if (!get && !post) {
            res.status = 404;
            ctx.reason = "no such endpoint";
            ctx.closeAfter = hasBody;
            return HandlerResponse::Handled;
        }
        if (req.method == "OPTIONS") {
            // A browser's preflight: the endpoint's method, with a form's Content-Type.
            res.status = 204;
            res.set_header("Access-Control-Allow-Methods", get ? "GET" : "POST");
            res.set_header("Access-Control-Allow-Headers", "Content-Type");
            res.set_header("Access-Control-Max-Age", "86400");
            ctx.closeAfter = hasBody;
            return HandlerResponse::Handled;
        }
        if (req.method != (get ? "GET" : "POST")) {
            res.set_header("Allow", get ? "GET" : "POST");
            return refuse(Answer::Refused(405, get ? "use GET" : "use POST"));
        }
        if (req.target.find('?') != std::string::npos) {
            return refuse(Answer::Refused(400, "no query string is taken"));
        }
        if (get) {
            if (hasBody) {
                return refuse(Answer::Refused(400, "a GET takes no body"));
            }
            if (ctx.endpoint == kRanking) {
                const auto body = service_.Ranking();
                res.status = 200;
                res.set_content(*body, "application/json");
            } else {
                Apply(service_.CreatePlayerId(), res, ctx);
            }
            return HandlerResponse::Handled;
        }
        if (!IsFormType(req.get_header_value("Content-Type"))) {
            return refuse(
                Answer::Refused(415, "expected a form (application/x-www-form-urlencoded)"));
        }
        if (req.has_header("Content-Length")) {
            const std::string length = req.get_header_value("Content-Length");
            if (!platform::IsDecimal(length)) {
                return refuse(Answer::Refused(400, "bad Content-Length"));
            }
            // More than six digits, leading zeros included, is too large as well.
            constexpr std::size_t kMaxLengthText = 6;
            if (length.size() > kMaxLengthText ||
                !platform::ParseInt(length, {0, static_cast<std::int64_t>(kMaxBodyBytes)})) {
                return refuse(Answer::Refused(413, "form larger than " +
                                                       std::to_string(kMaxBodyBytes) + " bytes"));
            }
        }
        // httplib reads the body and calls HandleForm.
        return HandlerResponse::Unhandled;
    } catch (const StoreError& e) {
        return refuse(Answer::Refused(503, std::string("storage unavailable: ") + e.what()));
    } catch (const std::exception& e) {
        return refuse(Answer::Refused(500, std::string("internal error: ") + e.what()));
    }
}

RankingServer::HandlerResponse RankingServer::ServeOutside(const httplib::Request& req,
                                                           httplib::Response& res,
                                                           RequestContext& ctx, bool hasBody) {
    ctx.closeAfter = hasBody;
    if (!files_) {
        res.status = 404;
        ctx.reason = "wrong or missing token";
        return HandlerResponse::Handled;
    }
    if (req.path == kAboutPath && (req.method == "GET" || req.method == "HEAD")) {
        // The page of this origin may learn the base path, token and all, as
        // every client of the game must hold it.
        res.status = 200;
        res.set_header("Cache-Control", "no-store");
        res.set_content("{\"baseUrl\":\"" + prefix_ + token_.Value() + "/\"}", "application/json");
        return HandlerResponse::Handled;
    }
    files_->Serve(req, res);
    return HandlerResponse::Handled;
}

void RankingServer::HandleForm(const httplib::Request& req, httplib::Response& res) {
    RequestContext& ctx = RankingHttpServer::Current();
    try {
        // A chunked body has no length to check before it is read.
        if (req.body.size() > kMaxBodyBytes) {
            Apply(Answer::Refused(413,
                                  "form larger than " + std::to_string(kMaxBodyBytes) + " bytes"),
                  res, ctx);
            ctx.closeAfter = true;
        } else if (ctx.endpoint == kRegist) {
            Apply(service_.RegistIfNewRecord(req.body), res, ctx);
        } else if (ctx.endpoint == kUpdateName) {
            Apply(service_.UpdatePlayerName(req.body), res, ctx);
        } else {
            res.status = 404;
        }
    } catch (const StoreError& e) {
        Apply(Answer::Refused(503, std::string("storage unavailable: ") + e.what()), res, ctx);
    } catch (const std::exception& e) {
        Apply(Answer::Refused(500, std::string("internal error: ") + e.what()), res, ctx);
    }
}

void RankingServer::Log(const RequestContext& ctx, const httplib::Request* req, int status,
                        std::size_t bodyBytes) {
    std::string line = RequestLog::Timestamp();
    line.push_back(' ');
    line += RequestLog::Sanitized(ctx.client, 64);
    line.push_back(' ');
    line += req && !req->method.empty() ? RequestLog::Sanitized(req->method, 16) : "-";
    line.push_back(' ');
    if (ctx.tokenMatched) {
        line += prefix_ + "<token>/" + RequestLog::Sanitized(ctx.endpoint);
    } else if (req && !req->path.empty()) {
        line += RequestLog::Sanitized(req->path);
    } else {
        line += "-";
    }
    if (req && req->target.find('?') != std::string::npos) {
        line += "?...";
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - ctx.start)
            .count();
    char tail[64];
    std::snprintf(tail, sizeof(tail), " %d %zu %.3fms", status, bodyBytes, ms);
    line += tail;
    if (!ctx.reason.empty()) {
        line.push_back(' ');
        line += RequestLog::Sanitized(ctx.reason, 120);
    }
    log_.Write(line);
}

} // namespace tileback::server
