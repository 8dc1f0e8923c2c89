// SPDX-License-Identifier: MIT
#include "records/API.h"

#include "protocol/Base64Url.h"
#include "platform/net/FormEncoding.h"

#include "platform/core/Trace.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/Redact.h"
#include "platform/rx/Sources.h"
#include "platform/scene/Engine.h"
#include "protocol/Endpoints.h"
#include "protocol/Fields.h"
#include "protocol/ServerDefaults.h"
#include "records/ApiJson.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <utility>

namespace tileback {

namespace {

using platform::Disposable;
using platform::net::HttpError;
using platform::net::HttpMethod;
using platform::net::HttpRequest;
using platform::net::HttpResponse;
using platform::rx::Observable;
using platform::rx::Observer;

// The context an engine's operations use now, and a count of Configure calls
// so that a stale handle cannot clear a newer context. One an engine, among
// its services.
struct Configured {
    // Calls hold their own reference, so replacing or clearing this leaves an operation already
    // begun with the context it started with.
    std::shared_ptr<const API::Context> context;
    std::uint64_t generation = 0;
};

// One operation's call: the context it was made with, its engine's
// configuration (which ends with the engine), the endpoint and how it names
// itself in messages ("POST home/update_player_name.json").
struct Call {
    std::shared_ptr<const API::Context> context;
    // Weak, so that a stream kept after its engine has gone does not keep the configuration alive.
    std::weak_ptr<const Configured> configured;
    std::uint64_t generation = 0;
    // The pointer is kept as it is, not a copy of the text, so the path must outlive the call and
    // the streams made from it.
    const char* path = "";
    HttpMethod method = HttpMethod::Get;

    std::string Name() const { return std::string(platform::net::MethodName(method)) + " " + path; }
    // Writes a trace event while this call's context is still its engine's one.
    void Trace(std::string_view type, nlohmann::json fields) const {
        platform::Trace* trace = context->trace;
        const std::shared_ptr<const Configured> now = configured.lock();
        // The generation is compared before the trace is touched, so a pointer from a context that
        // has been replaced or cleared is not followed.
        if (trace && now && now->generation == generation && trace->Enabled()) {
            trace->Write(type, std::move(fields));
        }
    }
    // `ok` tells whether the answer could be parsed, not merely whether one came: a body that does
    // not parse gives its own status with `ok` false. An abandoned request has status 0.
    void TraceOutcome(int status, bool ok, bool aborted = false) const {
        nlohmann::json fields = {{"path", path}, {"status", status}, {"ok", ok}};
        if (aborted) {
            fields["aborted"] = true;
        }
        Trace("outcome", std::move(fields));
    }
};

// Rethrows the error to learn its type, so it must not be null. Anything that is not an HttpError
// counts as 0, which OrAfter405 then treats as an ordinary failure.
int StatusOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const HttpError& e) {
        return e.Status();
    } catch (...) {
        return 0;
    }
}

// Turns the client's stream into the operation's: parses the answer with
// `parse` and, when `traced`, writes "request" at each subscription and one
// "outcome" when it ends (an abandoned request's outcome says "aborted").
template <class R>
Observable<R> Answer(Call call, Observable<HttpResponse> response,
                     std::function<R(const std::string&)> parse, bool traced) {
    return Observable<R>::Create([call = std::move(call), response = std::move(response),
                                  parse = std::move(parse), traced](Observer<R> observer) {
        // Written before the client's stream is subscribed to, so that "request" comes ahead of
        // "outcome" even if the answer arrives during the call to Subscribe.
        if (traced) {
            call.Trace("request",
                       {{"method", platform::net::MethodName(call.method)}, {"path", call.path}});
        }
        // Made afresh for each subscription and shared by both callbacks and the Disposable. The
        // callbacks set it before the observer hears anything, so an observer that disposes from
        // inside OnNext does not cause a second, "aborted" outcome.
        auto ended = std::make_shared<bool>(false);
        auto inner = std::make_shared<Disposable>();
        *inner = response.Subscribe(
            [call, parse, traced, observer, ended](const HttpResponse& answer) {
                *ended = true;
                std::optional<R> value;
                std::exception_ptr error;
                // Only ApiJson::Error becomes a failure of the stream, and it keeps the answer's
                // status, so a malformed body sent with 200 is reported as an HttpError of 200.
                // Other exceptions from the parser pass through.
                try {
                    value = parse(answer.body);
                } catch (const ApiJson::Error& e) {
                    error = std::make_exception_ptr(
                        HttpError(answer.status, call.Name() + ": " + e.what()));
                }
                if (traced) {
                    call.TraceOutcome(answer.status, value.has_value());
                }
                if (value) {
                    observer.OnNext(*value);
                    observer.OnCompleted();
                } else {
                    observer.OnError(error);
                }
            },
            [call, traced, observer, ended](std::exception_ptr error) {
                *ended = true;
                if (traced) {
                    call.TraceOutcome(StatusOf(error), false);
                }
                observer.OnError(std::move(error));
            });
        return Disposable([call, traced, ended, inner] {
            // Disposing after the end, or a second time, writes no further outcome.
            if (!*ended) {
                *ended = true;
                if (traced) {
                    call.TraceOutcome(0, false, true);
                }
            }
            inner->Dispose();
        });
    });
}

// The call of an operation on `engine`, or nothing when no usable context is configured.
std::optional<Call> Begin(platform::Engine& engine, const char* path, HttpMethod method) {
    // Takes a snapshot of the context and the generation. A later Configure does not redirect the
    // operation, but it does stop its tracing, since the generation then differs.
    const std::shared_ptr<Configured> now = engine.services.Share<Configured>();
    if (!now->context || !now->context->client) {
        return std::nullopt;
    }
    return Call{now->context, now, now->generation, path, method};
}

// Delivers the failure through the stream, with status 0, so that callers handle a missing
// configuration where they handle other errors.
template <class R> Observable<R> NotConfigured(const char* path, HttpMethod method) {
    return platform::rx::Throw<R>(
        std::make_exception_ptr(HttpError(0, std::string(platform::net::MethodName(method)) + " " +
                                                 path + ": the ranking API is not configured")));
}

// The stored player id, or the failure to deliver in its place.
std::optional<std::string> StoredId(const Call& call, std::exception_ptr& failure) {
    // Either an id is returned or `failure` is set. An empty id counts as missing, and an
    // exception from the context's own function is caught and becomes the failure to deliver.
    try {
        std::optional<std::string> id =
            call.context->storedPlayerId ? call.context->storedPlayerId() : std::nullopt;
        if (id && !id->empty()) {
            return id;
        }
        failure =
            std::make_exception_ptr(API::NoPlayerIdError(call.Name() + ": no player id is stored"));
    } catch (...) {
        failure = std::current_exception();
    }
    return std::nullopt;
}

// A POST of `fields`, the stored id first under `idField`; fails without
// sending if there is no id.
template <class R>
Observable<R> PostWithId(platform::Engine& engine, const char* path, const char* idField,
                         platform::net::FormFields fields,
                         std::function<R(const std::string&)> parse) {
    // The configuration and the id are read when the operation is called, not when its stream is
    // subscribed to, so a second subscription uses the same id.
    std::optional<Call> call = Begin(engine, path, HttpMethod::Post);
    if (!call) {
        return NotConfigured<R>(path, HttpMethod::Post);
    }
    std::exception_ptr failure;
    std::optional<std::string> id = StoredId(*call, failure);
    if (!id) {
        // Untraced, because no request is made: a trace would otherwise show a "request" that was
        // never sent.
        return Answer<R>(*call, call->context->client->Fail(failure), std::move(parse), false);
    }
    fields.insert(fields.begin(), {idField, *id});
    // Host name and path are simply joined, which relies on the host name ending in "/", as
    // CheckHostName demands.
    HttpRequest request = HttpRequest::PostForm(call->context->hostName + path, fields);
    return Answer<R>(*call, call->context->client->Send(std::move(request)), std::move(parse),
                     true);
}

// A GET of `path`, with `query` (form-encoded after a "?") when it has fields;
// the trace names the path alone.
template <class R>
Observable<R> Get(platform::Engine& engine, const char* path,
                  std::function<R(const std::string&)> parse,
                  const platform::net::FormFields& query = {}) {
    std::optional<Call> call = Begin(engine, path, HttpMethod::Get);
    if (!call) {
        return NotConfigured<R>(path, HttpMethod::Get);
    }
    // Without fields not even the "?" is added, so the URL is exactly the host name and the path.
    HttpRequest request = HttpRequest::Get(
        call->context->hostName + path +
        (query.empty() ? std::string() : "?" + platform::net::FormEncode(query)));
    return Answer<R>(*call, call->context->client->Send(std::move(request)), std::move(parse),
                     true);
}

// The engine's context now, or null.
std::shared_ptr<const API::Context> ContextOf(platform::Engine& engine) {
    const Configured* now = engine.services.Find<Configured>();
    return now ? now->context : nullptr;
}

// Tells the context's listener the handle an identity's answer carries; a
// handle that is missing or malformed is no reason to refuse the identity.
void TellHandle(const std::shared_ptr<const API::Context>& context, const std::string& body,
                const JsonModel::PlayerInfo& info) {
    // The listener is told which player the handle belongs to, so an answer without an id is
    // passed over.
    if (!context || !context->handleHeard || !info.id) {
        return;
    }
    try {
        if (const std::optional<std::string> handle = ApiJson::ParseHandle(body)) {
            context->handleHeard(*info.id, *handle);
        }
    } catch (const ApiJson::Error&) {
    }
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        const char c = text[i];
        const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != prefix[i]) {
            return false;
        }
    }
    return true;
}

} // namespace

// Replaces the engine's context at once and returns the handle that clears it again. The handle
// must be kept for as long as the configuration is wanted if disposing it is tied to its lifetime.
Disposable API::Configure(platform::Engine& engine, Context context) {
    const std::shared_ptr<Configured> now = engine.services.Share<Configured>();
    now->context = std::make_shared<const Context>(std::move(context));
    // After two calls the generation is 2, so disposing the first handle, which remembers 1, does
    // nothing. Disposing the second clears the context.
    const std::uint64_t generation = ++now->generation;
    // Holds the configuration weakly, so a handle disposed after the engine has gone finds nothing
    // to clear.
    return Disposable([configured = std::weak_ptr<Configured>(now), generation] {
        const std::shared_ptr<Configured> current = configured.lock();
        if (current && current->generation == generation) {
            current->context.reset();
            // Moves on so that calls still under way, which keep the old context alive, stop
            // writing to its trace. It also makes a second disposal do nothing.
            ++current->generation;
        }
    });
}

// Empty when nothing is configured, so a caller has to tell that apart from a URL.
std::string API::HostName(platform::Engine& engine) {
    const Configured* now = engine.services.Find<Configured>();
    return now && now->context ? now->context->hostName : std::string();
}

std::string API::LocalHostName(const std::string& dataDir) {
    if (!dataDir.empty()) {
        // Opened as binary, so a carriage return before the line's end stays in the token. That
        // makes 101 characters, and the file is passed over.
        std::ifstream in(dataDir + "/" + protocol::ServerDefaults::kTokenFile, std::ios::binary);
        std::string token;
        // Only the first line counts. A file that is missing, a line of another length or one with
        // other characters all end at the built-in base URL, without an error.
        if (in && std::getline(in, token) && token.size() == 100 &&
            std::all_of(token.begin(), token.end(), [](char c) {
                return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
            })) {
            return std::string(protocol::ServerDefaults::kOrigin) + protocol::ServerDefaults::kDirectory +
                   "____" + token + "/";
        }
    }
    return protocol::ServerDefaults::kBaseUrl;
}

// The option wins over the environment, and the environment over the fallback. Only the first two
// are checked; the fallback is returned as it stands.
std::string API::ChooseHostName(const std::optional<std::string>& option, const char* environment,
                                const std::string& fallback) {
    std::string source;
    std::string url;
    // An option given as an empty string still counts as given: it fails CheckHostName for want of
    // a scheme instead of falling back.
    if (option) {
        source = "--base-url";
        url = *option;
    } else if (environment) {
        // Set but empty is a mistake in the environment, not a wish for the default.
        if (!*environment) {
            throw std::invalid_argument("TILEBACK_BASE_URL: is set but empty");
        }
        source = "TILEBACK_BASE_URL";
        url = environment;
    } else {
        return fallback;
    }
    // The URL can carry an access token in its path, as the one from LocalHostName does, so the
    // message shows it only through RedactUrl.
    if (const std::string complaint = CheckHostName(url); !complaint.empty()) {
        throw std::invalid_argument(source + " " + platform::net::RedactUrl(url) + ": " +
                                    complaint);
    }
    return url;
}

// Returns the first complaint, or an empty string when the URL can have a path appended to it.
std::string API::CheckHostName(std::string_view url) {
    std::size_t hostStart = 0;
    if (StartsWithNoCase(url, "http://")) {
        hostStart = 7;
    } else if (StartsWithNoCase(url, "https://")) {
        hostStart = 8;
    } else {
        return "must start with http:// or https://";
    }
    for (const char ch : url) {
        // Unsigned, so that bytes from 0x80 up are not taken for negative numbers and refused as
        // control characters.
        const auto c = static_cast<unsigned char>(ch);
        // After a "?" or "#" the appended path would become part of the query or the fragment, and
        // the request would go to another resource.
        if (c <= 0x20 || c == 0x7F || c == '?' || c == '#') {
            return "must not hold a query, a fragment, spaces or control characters";
        }
    }
    const std::size_t hostEnd = url.find('/', hostStart);
    if (hostEnd == hostStart || hostStart == url.size()) {
        return "has no host";
    }
    if (url.back() != '/') {
        return "must end with \"/\"";
    }
    return "";
}

Observable<JsonModel::CheckRecord>
API::ScoreRegistIfNewRecord(platform::Engine& engine, const std::string& chainAndN,
                            const std::string& score, const std::optional<PlayedRound>& round) {
    using Form = protocol::RegistForm;
    platform::net::FormFields fields{{Form::kChainAndN, chainAndN}, {Form::kScore, score}};
    // The round's id and its record go together or not at all. The record is raw bytes, so it is
    // turned into Base64Url text to travel as a form field.
    if (round) {
        fields.push_back({Form::kRoundId, round->roundId});
        fields.push_back({Form::kRecord, protocol::Base64Url::Encode(round->record)});
    }
    return PostWithId<JsonModel::CheckRecord>(
        engine, protocol::Endpoints::kRegist, Form::kId, std::move(fields),
        [](const std::string& body) { return ApiJson::ParseCheckRecord(body); });
}

Observable<JsonModel::Round> API::RequestRound(platform::Engine& engine) {
    // The stored id is the only field sent, so without one this fails before a request is made.
    return PostWithId<JsonModel::Round>(
        engine, protocol::Endpoints::kRound, protocol::RoundForm::kId, {},
        [](const std::string& body) { return ApiJson::ParseRound(body); });
}

Observable<JsonModel::RoundRecord> API::FetchRoundRecord(platform::Engine& engine,
                                                         const std::string& id,
                                                         const std::string& chainAndN) {
    using Query = protocol::RoundRecordQuery;
    // The id comes from the caller and not from the store, so this can ask for another player's
    // record and works when no id is stored.
    return Get<JsonModel::RoundRecord>(
        engine, protocol::Endpoints::kRoundRecord,
        [](const std::string& body) { return ApiJson::ParseRoundRecord(body); },
        {{Query::kId, id}, {Query::kChainAndN, chainAndN}});
}

Observable<JsonModel::PlayerInfo> API::UpdatePlayerName(platform::Engine& engine,
                                                        const std::string& name) {
    return PostWithId<JsonModel::PlayerInfo>(
        engine, protocol::Endpoints::kUpdateName, protocol::UpdateNameForm::kId,
        {{protocol::UpdateNameForm::kName, name}},
        [context = ContextOf(engine)](const std::string& body) {
            // Parsed first, because a malformed identity throws here and the listener then hears
            // nothing of it.
            JsonModel::PlayerInfo info = ApiJson::ParsePlayerInfo(body);
            TellHandle(context, body, info);
            return info;
        });
}

Observable<JsonModel::PlayerInfo> API::CreatePlayerId(platform::Engine& engine) {
    return Get<JsonModel::PlayerInfo>(
        engine, protocol::Endpoints::kCreateId,
        [context = ContextOf(engine)](const std::string& body) {
            JsonModel::PlayerInfo info = ApiJson::ParsePlayerInfo(body);
            // An identity without an id is of no use to a new player, so it is refused before the
            // listener is told. Answer turns the error into an HttpError with the answer's status.
            if (!info.id || info.id->empty()) {
                throw ApiJson::Error(std::string("the answer has no usable \"") +
                                     protocol::PlayerInfoKeys::kId + "\"");
            }
            TellHandle(context, body, info);
            return info;
        });
}

namespace {

// Whether the ranking server of this run answered the ranking asked by POST
// with 405, as a server older than that POST does: from then on the run asks
// by GET, and gets the ranking everyone sees.
struct RankingPostRefused {
    bool refused = false;
};

// Subscribes to `first`; should it fail with 405, notes it in `refused` and
// goes on with `instead`, whose outcome is the stream's.
template <class R>
Observable<R> OrAfter405(Observable<R> first, Observable<R> instead,
                         std::shared_ptr<RankingPostRefused> refused) {
    return Observable<R>::Create([first = std::move(first), instead = std::move(instead),
                                  refused = std::move(refused)](Observer<R> observer) {
        // One holder for each subscription: the second stays empty unless the first stream ends in
        // 405. The returned Disposable disposes both, whichever of the two is running.
        auto inner = std::make_shared<Disposable>();
        auto second = std::make_shared<Disposable>();
        *inner = first.Subscribe(
            [observer](const R& value) { observer.OnNext(value); },
            [observer, instead, refused, second](std::exception_ptr error) {
                // Other failures, among them a missing player id, go to the observer without a
                // second attempt.
                if (StatusOf(error) != 405) {
                    observer.OnError(std::move(error));
                    return;
                }
                // Noted before the second stream starts, so the engine's next FetchRanking goes
                // straight to GET, whatever becomes of this one.
                refused->refused = true;
                *second = instead.Subscribe(
                    [observer](const R& value) { observer.OnNext(value); },
                    [observer](std::exception_ptr e) { observer.OnError(std::move(e)); },
                    [observer] { observer.OnCompleted(); });
            },
            [observer] { observer.OnCompleted(); });
        return Disposable([inner, second] {
            inner->Dispose();
            second->Dispose();
        });
    });
}

} // namespace

// Asks by POST with the stored id when there is one and the server has not refused it before, and
// otherwise by GET. Both answers go through the same parser, so callers cannot tell which way was
// taken.
Observable<std::vector<JsonModel::Record>> API::FetchRanking(platform::Engine& engine) {
    using Rows = std::vector<JsonModel::Record>;
    const auto parse = [](const std::string& body) { return ApiJson::ParseRanking(body); };
    std::optional<std::string> id;
    if (const auto context = ContextOf(engine); context && context->storedPlayerId) {
        // Here a failing store only costs the player's own view of the ranking, whereas PostWithId
        // would make it the outcome of the stream.
        try {
            id = context->storedPlayerId();
        } catch (...) {
            // Then the ranking everyone sees.
        }
    }
    const std::shared_ptr<RankingPostRefused> refused = engine.services.Share<RankingPostRefused>();
    // Made in either case, as the answer itself or as what follows a 405. Its "request" trace is
    // written only on subscription, so an unused one leaves no trace.
    Observable<Rows> get = Get<Rows>(engine, protocol::Endpoints::kRanking, parse);
    if (!id || id->empty() || refused->refused) {
        return get;
    }
    // The id read above only chooses the way; PostWithId reads the store again for the one it
    // sends.
    return OrAfter405(PostWithId<Rows>(engine, protocol::Endpoints::kRanking,
                                       protocol::RankingForm::kId, {}, parse),
                      std::move(get), refused);
}

Observable<std::string> API::PlayerHandle(platform::Engine& engine) {
    return PostWithId<std::string>(
        engine, protocol::Endpoints::kHandle, protocol::HandleForm::kId, {},
        [](const std::string& body) {
            std::optional<std::string> handle = ApiJson::ParseHandle(body);
            // The handle is the whole point of this answer, so its absence is an error, while
            // TellHandle passes over the same case in silence.
            if (!handle) {
                throw ApiJson::Error(std::string("the answer has no \"") +
                                     protocol::PlayerInfoKeys::kHandle + "\"");
            }
            return *handle;
        });
}

Observable<JsonModel::Standings> API::FetchRankingOf(platform::Engine& engine,
                                                     const std::string& chainAndN,
                                                     const std::string& period,
                                                     std::uint64_t offset, std::uint64_t limit) {
    using Q = protocol::StandingQuery;
    // Sends no player id. Offset and limit go out as decimal text without a check of their range
    // here.
    return Get<JsonModel::Standings>(
        engine, protocol::Endpoints::kRankingOf,
        [](const std::string& body) { return ApiJson::ParseStandings(body); },
        {{Q::kChainN, chainAndN},
         {Q::kPeriod, period},
         {Q::kOffset, std::to_string(offset)},
         {Q::kLimit, std::to_string(limit)}});
}

Observable<JsonModel::Standings> API::FetchMyRank(platform::Engine& engine,
                                                  const std::string& chainAndN,
                                                  const std::string& period) {
    // Shares its answer type and parser with FetchRankingOf, but goes by POST with the stored id,
    // so it fails without sending when there is none.
    return PostWithId<JsonModel::Standings>(
        engine, protocol::Endpoints::kMyRank, protocol::MyRankForm::kId,
        {{protocol::MyRankForm::kChainAndN, chainAndN}, {protocol::MyRankForm::kPeriod, period}},
        [](const std::string& body) { return ApiJson::ParseStandings(body); });
}

Observable<JsonModel::Percentile> API::FetchPercentile(platform::Engine& engine,
                                                       const std::string& chainAndN,
                                                       const std::string& score) {
    using Q = protocol::StandingQuery;
    // The score to be placed comes from the caller as text, so this needs neither a stored id nor
    // a registered score on this side.
    return Get<JsonModel::Percentile>(
        engine, protocol::Endpoints::kPercentile,
        [](const std::string& body) { return ApiJson::ParsePercentile(body); },
        {{Q::kChainN, chainAndN}, {Q::kScore, score}});
}

} // namespace tileback
