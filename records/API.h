// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Disposable.h"
#include "platform/net/HttpError.h"
#include "platform/rx/Observable.h"
#include "records/JsonModel.h"
#include "protocol/ServerDefaults.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Engine;
class Trace;
namespace net {
class HttpClient;
}
} // namespace platform

namespace tileback {

// The game's only client of the ranking server: one static operation per
// endpoint, each on the engine it is given. Each builds its request at the
// call (for the POSTs, the form with the stored player id) and returns a
// deferred single-result stream: nothing is sent until a subscription, each
// subscription sends its own request, and a subscriber hears the parsed
// answer followed by completion, or one platform::net::HttpError, on the main
// thread from the client's Poll(). Disposing a subscription aborts its
// request. No time-out, retry or cache lives here beyond the client's limits;
// retrying is the callers' business.
//
// The operations reach the client, the base URL, the stored player id and
// the trace through the engine's context, which the game sets once at
// start-up with Configure(): an engine's requests never go to another
// engine's base URL. Each request writes a "request" event (method, path
// relative to the base URL) and one "outcome" event (path, HTTP status or 0,
// ok) to the trace; the base URL, and so the access token, is never written.
class API {
public:
    // What the operations need from the running game.
    struct Context {
        // Sends the requests; must last while operations are called with the context.
        platform::net::HttpClient* client = nullptr;
        // The base URL every path is appended to, ending in "/".
        std::string hostName;
        // The stored player id, read at each call that sends one.
        std::function<std::optional<std::string>()> storedPlayerId;
        // Where "request" and "outcome" events go; may be null. Must outlive the context.
        platform::Trace* trace = nullptr;
        // Told the player's public handle whenever an answer carries one
        // (the id creation's and a rename's), with the id it belongs to; may be empty.
        std::function<void(const std::string& id, const std::string& handle)> handleHeard;
    };

    // The failure of a registration or a rename called while no player id
    // is stored (or the stored one is empty): nothing is sent, and the
    // stream fails at the client's next Poll(). Status 0.
    class NoPlayerIdError : public platform::net::HttpError {
    public:
        explicit NoPlayerIdError(const std::string& message)
            : platform::net::HttpError(0, message) {}
    };

    // Makes `context` the one the operations on `engine` use, until the
    // returned handle is disposed (which clears it unless another Configure
    // on that engine came since). Streams made before keep the context they
    // were made with. The handle may outlive the engine: then it does nothing.
    [[nodiscard]] static platform::Disposable Configure(platform::Engine& engine, Context context);
    // The engine's configured base URL; empty when none is configured. Never print it raw.
    static std::string HostName(platform::Engine& engine);

    // The base URL to use: `option` (--base-url) if given, else `environment`
    // (the value of TILEBACK_BASE_URL) if set, else the development server on
    // this machine. Throws std::invalid_argument with a one-line message,
    // token redacted, for a URL CheckHostName refuses, and for a
    // TILEBACK_BASE_URL that is set but empty.
    static std::string
    ChooseHostName(const std::optional<std::string>& option, const char* environment,
                   const std::string& fallback = protocol::ServerDefaults::kBaseUrl);
    // The base URL of the ranking server started on this machine with its
    // defaults: its token read from `dataDir`/server/token when that holds
    // one (100 letters and digits), else the development token.
    static std::string LocalHostName(const std::string& dataDir);
    // Empty when `url` can be a base URL (http:// or https://, a host, ending
    // in "/", no query, fragment, space or control character), else why not.
    static std::string CheckHostName(std::string_view url);

    // A round played from a seed the server handed out: its id, and its
    // record's bytes.
    struct PlayedRound {
        std::string roundId;
        std::string record;
    };

    // POST home/regist_if_new_record.json with id, chainAndN and score, in
    // that order; both texts pass through unchanged. With `round`, then its
    // round_id and record (base64url), for the server to replay.
    static platform::rx::Observable<JsonModel::CheckRecord>
    ScoreRegistIfNewRecord(platform::Engine& engine, const std::string& chainAndN,
                           const std::string& score,
                           const std::optional<PlayedRound>& round = std::nullopt);
    // POST home/round.json with id: a round to play, its seed and id.
    static platform::rx::Observable<JsonModel::Round> RequestRound(platform::Engine& engine);
    // GET home/round_record.json?id=ID&chainAndN=C-N: the record kept with
    // the ranking row of that id and chain-and-N.
    static platform::rx::Observable<JsonModel::RoundRecord>
    FetchRoundRecord(platform::Engine& engine, const std::string& id, const std::string& chainAndN);
    // POST home/update_player_name.json with id and name, in that order.
    static platform::rx::Observable<JsonModel::PlayerInfo>
    UpdatePlayerName(platform::Engine& engine, const std::string& name);
    // GET home/create_player_id.json. An answer without a usable id (missing,
    // null or empty) fails: it must never become the player's identity.
    static platform::rx::Observable<JsonModel::PlayerInfo> CreatePlayerId(platform::Engine& engine);
    // The ranking: the entries, best rank first, possibly none. While a
    // player id is stored, POST home/ranking.json with it, so that the
    // player's own rows the public does not see are among them; else GET.
    // A server that answers that POST with 405 (one older than it) is asked
    // by GET at once, and only by GET for the rest of the run.
    static platform::rx::Observable<std::vector<JsonModel::Record>>
    FetchRanking(platform::Engine& engine);
    // POST home/player_handle.json with the stored id: the player's public
    // handle, the "id" of their ranking rows. An answer without one fails.
    static platform::rx::Observable<std::string> PlayerHandle(platform::Engine& engine);

    // GET home/ranking_of.json?chain_n=&period=&offset=&limit=: a page of
    // one setting's ranking, all time (period "all") or this week ("week").
    static platform::rx::Observable<JsonModel::Standings>
    FetchRankingOf(platform::Engine& engine, const std::string& chainAndN,
                   const std::string& period, std::uint64_t offset, std::uint64_t limit);
    // POST home/my_rank.json with id, chainAndN and period, in that order:
    // the player's own rank there with the rows around it.
    static platform::rx::Observable<JsonModel::Standings>
    FetchMyRank(platform::Engine& engine, const std::string& chainAndN, const std::string& period);
    // GET home/percentile.json?chain_n=&score=: where `score` stands among
    // the bests of its setting.
    static platform::rx::Observable<JsonModel::Percentile>
    FetchPercentile(platform::Engine& engine, const std::string& chainAndN,
                    const std::string& score);
};

} // namespace tileback
