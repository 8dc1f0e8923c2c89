// SPDX-License-Identifier: MIT
#include "server/RankingService.h"

#include "platform/core/ParseInt.h"
#include "protocol/Base64Url.h"
#include "protocol/Fields.h"
#include "protocol/PlayerName.h"
#include "protocol/RoundRecord.h"
#include "replay/RoundScenes.h"
#include "rules/ScoreRules.h"
#include "server/FormFields.h"
#include "server/RankingJson.h"
#include "server/SecureRandom.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <sstream>

namespace tileback::server {

// Checks the fields of the ranking's forms and queries, calls the store, and answers in JSON or
// with a refusal that gives its reason. A ranked round starts in HandOutRound, which issues a
// signed id with a seed; RegistIfNewRecord later has CheckRound verify that id, replay the record
// and compare scores before the store takes the result. The rendered ranking is kept as an
// immutable Cache under cacheMutex_, with renderMutex_ letting one thread render at a time.
// Current renders when the store's stamp has moved on, while KnownCurrent just looks and gives up
// if it cannot be sure. Players' ids are replaced by handles before ranking rows are shown.
Answer Answer::Refused(int status, std::string reason) {
    Answer a;
    a.status = status;
    a.body = reason + "\n";
    a.contentType = "text/plain; charset=utf-8";
    a.reason = std::move(reason);
    return a;
}

// tickets_ and replays_ are built from rounds_, not from the parameter, which has been moved from;
// rounds_ must therefore stay declared ahead of them.
RankingService::RankingService(RankingStore& store, PlayerHandles handles, RoundRules rounds)
    : store_(store), handles_(std::move(handles)), rounds_(std::move(rounds)),
      tickets_(rounds_.key), replays_(rounds_.replaySlots) {
    // Missing scene data does not stop the service. sceneHash_ stays empty, and CheckRound then
    // answers 503 to registrations that carry a record.
    if (rounds_.scenesDir.empty()) {
        replayProblem_ = "no scene data to replay rounds on";
    } else {
        // Read and parsed once: every replay builds its round on these.
        scenes_ = RoundScenes::Read(rounds_.scenesDir, &replayProblem_);
        if (scenes_) {
            sceneHash_ = scenes_->Hash();
        }
    }
    if (rounds_.key.empty()) {
        // Ids signed with no secret could be made by anyone; a key of this
        // process alone still refuses them all after a restart.
        rounds_.key = SecureRandom::Hex(32);
        // tickets_ was built with the empty key, so it has to be rebuilt once the random one is in
        // place.
        tickets_ = RoundTickets(rounds_.key);
    }
}

std::int64_t RankingService::Now() const {
    // A clock given in the rules takes the place of the system's. Both count milliseconds since
    // the epoch, and ticket ages are differences between two such readings.
    if (rounds_.now) {
        return rounds_.now();
    }
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Takes exactly the form CreatePlayerId hands out, two lowercase hex digits a byte. Uppercase is
// refused, so an id has a single spelling.
bool RankingService::IsPlayerId(std::string_view id) {
    if (id.size() != kIdBytes * 2) {
        return false;
    }
    for (const char c : id) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

std::optional<GameSettings> RankingService::ParseChainAndN(std::string_view text) {
    const auto settings = GameSettings::ParseMenuChainAndN(text);
    // The text must equal what the parsed settings write back. A second spelling of the same
    // setting would otherwise get through, while the store is keyed by ChainAndN().
    if (!settings || settings->ChainAndN() != text) {
        return std::nullopt;
    }
    return settings;
}

// Returns a score from 0 to the most the setting allows. On failure `error` holds the text for the
// client; on success it is cleared.
std::optional<int> RankingService::ParseScore(std::string_view text, GameSettings settings,
                                              std::string& error) {
    // Ten digits at most, leading zeros included: a longer text is no score.
    constexpr std::size_t kMaxScoreText = 10;
    if (text.size() > kMaxScoreText || !platform::IsDecimal(text)) {
        error = "score: not a decimal integer";
        return std::nullopt;
    }
    const int bound = ScoreRules::MaxScore(settings);
    // The text is known to be a short decimal by now, so a failure here is reported as a score
    // above the bound. The bound is an int, which makes the cast below lossless.
    const auto value = platform::ParseInt(text, {0, bound});
    if (!value) {
        error = "score: above " + std::to_string(bound) + ", the most a game of " +
                settings.ChainAndN() + " can reach";
        return std::nullopt;
    }
    error.clear();
    return static_cast<int>(*value);
}

// For an id that is well formed but that the store does not know; shared by registering, renaming
// and asking for a handle.
Answer RankingService::UnknownId() {
    return Answer::Refused(protocol::FinalRefusal::kStatus, protocol::FinalRefusal::kUnknownId);
}

std::string RankingService::PlayerInfo(const PlayerRecord& player) const {
    std::string out = RankingJson::PlayerInfo(player);
    // Reopens the finished object by dropping its closing brace, adds the handle as a last member
    // and closes it again. This relies on RankingJson::PlayerInfo ending in '}' and holding at
    // least one member, because a comma follows directly.
    out.pop_back();
    out += ",\"";
    out += protocol::PlayerInfoKeys::kHandle;
    out += "\":";
    RankingJson::AppendString(out, handles_.Of(player.id));
    out.push_back('}');
    return out;
}

Answer RankingService::CreatePlayerId() {
    // 128 random bits do not collide in practice; the loop only makes sure.
    for (int attempt = 0; attempt < 3; ++attempt) {
        PlayerRecord player{SecureRandom::Hex(kIdBytes),
                            std::string(protocol::PlayerName::kDefault)};
        // A false result means the id is taken, and the next attempt draws a new one.
        if (store_.AddPlayer(player)) {
            Answer a;
            a.body = PlayerInfo(player);
            return a;
        }
    }
    return Answer::Refused(503, "could not find a free player id");
}

// Cheap checks on the fields come first, the replay next and the store's write last, so a refused
// form changes no score. A score that is no new record is still a success; the body tells the two
// apart.
Answer RankingService::RegistIfNewRecord(std::string_view form) {
    std::string error;
    using Form = protocol::RegistForm;
    // The fields of kOrder are required, those of kRoundOrder may be left out.
    const auto fields = FormFields::Parse(form, Form::kOrder, Form::kRoundOrder, error);
    if (!fields) {
        return Answer::Refused(400, error);
    }
    const std::string& id = fields->Get(Form::kId);
    if (!IsPlayerId(id)) {
        return Answer::Refused(400, kBadIdRefusal);
    }
    const auto settings = ParseChainAndN(fields->Get(Form::kChainAndN));
    if (!settings) {
        return Answer::Refused(400, std::string("chainAndN: ") + kBadSetting);
    }
    const auto score = ParseScore(fields->Get(Form::kScore), *settings, error);
    if (!score) {
        return Answer::Refused(400, error);
    }
    // Round id and record come together or not at all; the message names the one that is missing.
    if (fields->Has(Form::kRoundId) != fields->Has(Form::kRecord)) {
        return Answer::Refused(400, fields->Has(Form::kRoundId) ? "missing field: record"
                                                                : "missing field: round_id");
    }
    std::optional<Checked> checked;
    if (fields->Has(Form::kRoundId)) {
        checked = CheckRound(id, *settings, *score, fields->Get(Form::kRoundId),
                             fields->Get(Form::kRecord));
        if (checked->refusal) {
            return *checked->refusal;
        }
    } else if (store_.UnverifiedRule() == Unverified::Refuse) {
        // A registration without a round record: nothing to replay.
        return Answer::Refused(protocol::FinalRefusal::kStatus,
                               "unverified: this ranking takes only rounds it can replay");
    }
    const Registration result = store_.RegisterIfNewRecord(id, settings->ChainAndN(), *score,
                                                           checked ? checked->round : RoundCheck{});
    switch (result) {
    case Registration::UnknownPlayer:
        return UnknownId();
    // The store is what notices a round id used before, since the ticket itself stays readable
    // until it expires.
    case Registration::UsedRound:
        return Answer::Refused(409, "round_id: this round was registered already");
    case Registration::NotNewRecord:
    case Registration::NewRecord:
        break;
    }
    Answer a;
    a.body = RankingJson::CheckRecord(result == Registration::NewRecord, checked.has_value());
    if (checked && checked->round.flagged) {
        // For the log: the answer is the same as for any other round.
        a.reason = "flagged: " + checked->reason;
    }
    return a;
}

// Collects all the signs that a round was not played by hand and returns whether there was one. A
// count equal to its limit still passes. `why` is emptied first and then lists the findings
// separated by commas.
bool RankingService::Flagged(const RoundMeasures& m, const FlagLimits& limits,
                             double handedOutSeconds, std::string& why) {
    why.clear();
    const auto add = [&why](const std::string& part) { why += why.empty() ? part : ", " + part; };
    if (m.quickStarts > limits.quickStarts) {
        // Seconds become whole milliseconds, with 0.5 added to round: 0.15 s is written as 150 ms.
        add(std::to_string(m.quickStarts) + " patterns begun within " +
            std::to_string(static_cast<int>(limits.quickStartSeconds * 1000 + 0.5)) + " ms");
    }
    if (m.jumps > limits.jumps) {
        add(std::to_string(m.jumps) + " steps moving over " +
            std::to_string(static_cast<int>(limits.jumpTiles)) + " tiles");
    }
    if (m.onCentre > limits.onCentre) {
        add(std::to_string(m.onCentre) + " positions exactly on tile centres");
    }
    // A round cannot be registered sooner than it takes to play. With 5 s of slack, a 60 s round
    // registered 50 s after it was handed out is flagged, as 55 < 60; at 55 s it passes.
    if (handedOutSeconds + limits.soonSlackSeconds < m.seconds) {
        std::ostringstream text;
        text.precision(1);
        text << std::fixed << "registered " << handedOutSeconds << " s after it was handed out, "
             << "its round lasting " << m.seconds << " s";
        add(text.str());
    }
    return !why.empty();
}

namespace {
// The steps a game takes: 1/60 s, and a headless run's own within these.
constexpr double kShortestStep = 1.0 / 120.0;
// The usual 1/60 s lies between the two bounds. The lower one also caps the number of steps in a
// replay: a lifetime of 10 minutes allows at most 600 * 120 = 72000.
constexpr double kLongestStep = 1.0 / 15.0;
} // namespace

// Goes from cheap tests to the costly replay and stops at the first failure, which it returns in
// `refusal`. Otherwise `round` is ready for the store. Suspicion alone does not refuse a round: it
// sets `flagged`, with `reason` for the log.
RankingService::Checked RankingService::CheckRound(const std::string& id, GameSettings settings,
                                                   int claimed, const std::string& roundId,
                                                   const std::string& recordText) {
    Checked out;
    const auto refuse = [&out](int status, std::string reason) {
        out.refusal = Answer::Refused(status, std::move(reason));
        return out;
    };
    if (!sceneHash_) {
        return refuse(503, "rounds are not replayed here");
    }
    // The ticket is read together with the player's id, so a round handed to one player cannot be
    // registered by another. It yields the seed and the time of issue used below.
    const std::optional<RoundTickets::Round> ticket = tickets_.Read(roundId, id);
    if (!ticket) {
        return refuse(403, "round_id: not a round this server handed to this player");
    }
    const std::int64_t now = Now();
    const std::int64_t age = now - ticket->issuedMs;
    // An age equal to the lifetime still passes. With a lifetime of 600000 ms, an age of 605000
    // reads as expired 5 s ago, out of 10 minutes.
    if (age > rounds_.lifetime.count()) {
        return refuse(410, "round_id: expired " +
                               std::to_string((age - rounds_.lifetime.count()) / 1000) +
                               " s ago (a round may be registered for " +
                               std::to_string(rounds_.lifetime.count() / 60000) + " minutes)");
    }
    const std::optional<std::string> bytes = protocol::Base64Url::Decode(recordText);
    if (!bytes) {
        return refuse(400, "record: not base64url");
    }
    protocol::RoundRecordRead read = protocol::RoundRecord::Decode(*bytes);
    if (!read.record) {
        return refuse(400, "record: " + read.error);
    }
    const protocol::RoundRecord& record = *read.record;
    const std::string recordSettings =
        std::to_string(record.chain) + "-" + std::to_string(record.backNum);
    // The record names its own setting, and it has to be the one the form registers for; otherwise
    // an easier round could count for a harder setting.
    if (recordSettings != settings.ChainAndN()) {
        return refuse(400, "record: played at " + recordSettings + ", registered as " +
                               settings.ChainAndN());
    }
    // A ranked round is played at the scene's time limit, at the game's own
    // steps, and lasted no longer than its id lives: bounds that also keep
    // any record's replay short.
    if (record.timeLimit != static_cast<float>(rounds_.roundSeconds)) {
        return refuse(400, "record: a round of " +
                               std::to_string(static_cast<int>(record.timeLimit)) +
                               " s; the ranking takes rounds of " +
                               std::to_string(static_cast<int>(rounds_.roundSeconds)) + " s");
    }
    // Written as a negated range so that a NaN, for which both comparisons are false, is refused
    // as well.
    if (!(record.stepSeconds >= kShortestStep && record.stepSeconds <= kLongestStep)) {
        return refuse(400, "record: steps of " + std::to_string(record.stepSeconds) +
                               " s, which the game does not take");
    }
    // Steps times seconds a step, in milliseconds: 3600 steps of 1/60 s make 60000.
    if (record.steps * record.stepSeconds * 1000.0 >
        static_cast<double>(rounds_.lifetime.count())) {
        return refuse(400, "record: it lasts longer than a round id lives");
    }
    // On other scene data the same inputs could play out differently, so a replay would prove
    // nothing. The hash goes into the message in hex.
    if (record.sceneHash != *sceneHash_) {
        std::ostringstream text;
        text << "record: made on scene data " << std::hex << record.sceneHash
             << ", which this server does not know";
        return refuse(422, text.str());
    }
    // Ties the record to the ticket: without this a round played on a seed of the player's
    // choosing could be sent in under a valid id.
    if (record.seed != ticket->seed) {
        return refuse(400, "record: its seed is not the one handed out with round_id");
    }
    if (record.claimedScore != claimed) {
        return refuse(400, "record: claims " + std::to_string(record.claimedScore) +
                               ", registered as " + std::to_string(claimed));
    }
    // These two thresholds decide what the replay counts; the limits on the counts themselves are
    // applied later, in Flagged.
    HumanLimits human;
    human.quickStartSeconds = rounds_.flags.quickStartSeconds;
    human.jumpTiles = rounds_.flags.jumpTiles;
    std::optional<RoundMeasures> measured;
    {
        // The pass is held for the replay alone and ends with this block, so the comparisons below
        // do not occupy a slot.
        const ReplayGate::Pass pass = replays_.Enter();
        measured = MeasureRound(record, *scenes_, human);
    }
    if (!measured) {
        return refuse(400, "record: its round does not end within its " +
                               std::to_string(record.steps) + " steps");
    }
    // The score that counts is the one the replay reaches; the claim must match it exactly.
    if (measured->score != claimed) {
        return refuse(400, "score: " + std::to_string(claimed) +
                               " claimed, the round's record replays to " +
                               std::to_string(measured->score));
    }
    out.round.verified = true;
    out.round.roundId = roundId;
    out.round.issuedMs = ticket->issuedMs;
    // Stored as decoded bytes; RoundRecord encodes them again when asked.
    out.round.record = *bytes;
    out.round.publicId = handles_.Of(id);
    // The age is in milliseconds, Flagged expects seconds. It writes its findings into out.reason.
    out.round.flagged =
        Flagged(*measured, rounds_.flags, static_cast<double>(age) / 1000.0, out.reason);
    // Cleaning up rides on accepted rounds, so no timer or extra thread is needed.
    ForgetExpired(now);
    return out;
}

void RankingService::ForgetExpired(std::int64_t now) {
    // Once a minute at most, by one caller.
    constexpr std::int64_t kEvery = 60 * 1000;
    std::int64_t last = lastForget_.load();
    // Callers that come at the same moment read the same `last`, and the exchange succeeds for one
    // of them; the others return. The time is claimed before the store is called.
    if (now - last < kEvery || !lastForget_.compare_exchange_strong(last, now)) {
        return;
    }
    // Rounds issued before this point are refused by CheckRound as expired, so the store need not
    // remember them as used.
    store_.ForgetRoundsBefore(now - rounds_.lifetime.count());
}

// Does not ask the store: the id is checked for its form alone, and an unknown player is found out
// when registering.
Answer RankingService::HandOutRound(std::string_view form) {
    std::string error;
    using Form = protocol::RoundForm;
    const auto fields = FormFields::Parse(form, Form::kOrder, error);
    if (!fields) {
        return Answer::Refused(400, error);
    }
    const std::string& id = fields->Get(Form::kId);
    if (!IsPlayerId(id)) {
        return Answer::Refused(400, kBadIdRefusal);
    }
    std::uint64_t seed = 0;
    // The seed's 8 bytes are filled at random. The same seed goes into the ticket and into the
    // answer, and CheckRound later demands it of the record.
    SecureRandom::Fill(reinterpret_cast<unsigned char*>(&seed), sizeof(seed));
    Answer a;
    a.body = RankingJson::Round(tickets_.Issue(id, seed, Now()), seed);
    return a;
}

Answer RankingService::RoundRecord(std::string_view query) {
    std::string error;
    using Query = protocol::RoundRecordQuery;
    const auto fields = FormFields::Parse(query, Query::kOrder, error);
    if (!fields) {
        return Answer::Refused(400, error);
    }
    const std::string& id = fields->Get(Query::kId);
    if (!IsPlayerId(id)) {
        return Answer::Refused(400, kBadIdRefusal);
    }
    const auto settings = ParseChainAndN(fields->Get(Query::kChainAndN));
    if (!settings) {
        return Answer::Refused(400, std::string("chainAndN: ") + kBadSetting);
    }
    // Empty when the store keeps no record for this player and setting, which gets a 404 and not
    // an empty body.
    const std::optional<std::string> record = store_.RoundRecord(id, settings->ChainAndN());
    if (!record) {
        return Answer::Refused(404, "no record is kept for that row");
    }
    Answer a;
    a.body =
        RankingJson::RoundRecord(id, settings->ChainAndN(), protocol::Base64Url::Encode(*record));
    return a;
}

Answer RankingService::UpdatePlayerName(std::string_view form) {
    std::string error;
    using Form = protocol::UpdateNameForm;
    const auto fields = FormFields::Parse(form, Form::kOrder, error);
    if (!fields) {
        return Answer::Refused(400, error);
    }
    const std::string& id = fields->Get(Form::kId);
    if (!IsPlayerId(id)) {
        return Answer::Refused(400, kBadIdRefusal);
    }
    const std::string& name = fields->Get(Form::kName);
    // Problem returns an empty text for an acceptable name, otherwise the message for the client.
    if (const std::string problem = protocol::PlayerName::Problem(name); !problem.empty()) {
        return Answer::Refused(400, problem);
    }
    // The rename itself tells whether the player exists, so no separate lookup is needed.
    const auto player = store_.Rename(id, name);
    if (!player) {
        return UnknownId();
    }
    Answer a;
    a.body = PlayerInfo(*player);
    return a;
}

Answer RankingService::PlayerHandle(std::string_view form) {
    std::string error;
    using Form = protocol::HandleForm;
    const auto fields = FormFields::Parse(form, Form::kOrder, error);
    if (!fields) {
        return Answer::Refused(400, error);
    }
    const std::string& id = fields->Get(Form::kId);
    if (!IsPlayerId(id)) {
        return Answer::Refused(400, kBadIdRefusal);
    }
    // The handle follows from the id alone; the store is asked so that an id nobody holds is
    // refused instead of given a handle.
    if (!store_.PlayerExists(id)) {
        return UnknownId();
    }
    Answer a;
    a.body = std::string("{\"") + protocol::PlayerInfoKeys::kHandle + "\":";
    RankingJson::AppendString(a.body, handles_.Of(id));
    a.body.push_back('}');
    return a;
}

// Returns the player's id, or nothing with `refusal` filled in. RankingFor and CachedRankingFor
// share it and so refuse the same forms with the same words.
std::optional<std::string> RankingService::RankingForm(std::string_view form, Answer& refusal) {
    std::string error;
    const auto fields = FormFields::Parse(form, protocol::RankingForm::kOrder, error);
    if (!fields) {
        refusal = Answer::Refused(400, error);
        return std::nullopt;
    }
    const std::string& id = fields->Get(protocol::RankingForm::kId);
    if (!IsPlayerId(id)) {
        refusal = Answer::Refused(400, kBadIdRefusal);
        return std::nullopt;
    }
    return id;
}

Answer RankingService::RankingWith(const Cache& cache, std::vector<RankingRow> own) {
    Answer a;
    // With nothing of the player's own to add, the public body is shared as it is, without
    // rendering or copying.
    if (own.empty()) {
        a.shared = cache.body;
        return a;
    }
    // The player's own rows among the shown ones, after those of equal score
    // (reached earlier, or at worst tied), and the first kRows of them all.
    std::vector<RankingRow> rows = cache.rows;
    for (RankingRow& row : own) {
        // Finds the first lower score, which needs the rows sorted from the highest down. An own
        // 40 put into 50, 40, 30 lands before the 30 and gives 50, 40, 40, 30.
        const auto at = std::find_if(rows.begin(), rows.end(),
                                     [&](const RankingRow& r) { return r.score < row.score; });
        rows.insert(at, std::move(row));
    }
    // Inserting may have pushed the list over its length; the lowest rows drop out, the player's
    // own among them if they rank there.
    if (rows.size() > RankingStore::kRows) {
        rows.resize(RankingStore::kRows);
    }
    a.body = RankingJson::Ranking(rows);
    return a;
}

Answer RankingService::RankingFor(std::string_view form) {
    Answer refusal;
    const std::optional<std::string> id = RankingForm(form, refusal);
    if (!id) {
        return refusal;
    }
    const std::shared_ptr<const Cache> cache = Current();
    std::vector<RankingRow> own;
    // A whole cache holds the hidden rows of every player who has some, so a player not found in
    // it has none. Otherwise the store is asked for this player's rows, which still carry the id
    // and get the handle here.
    if (cache->ownWhole) {
        if (const auto it = cache->own.find(*id); it != cache->own.end()) {
            own = it->second;
        }
    } else {
        own = store_.OwnHiddenRows(*id);
        const std::string handle = handles_.Of(*id);
        for (RankingRow& row : own) {
            row.id = handle;
        }
    }
    return RankingWith(*cache, std::move(own));
}

// Answers without waiting for the store. Nothing is returned when the cache is not known to be
// current or lacks hidden rows; RankingFor then has to answer. A malformed form is refused at
// once.
std::optional<Answer> RankingService::CachedRankingFor(std::string_view form) {
    Answer refusal;
    const std::optional<std::string> id = RankingForm(form, refusal);
    if (!id) {
        return refusal;
    }
    const std::shared_ptr<const Cache> cache = KnownCurrent();
    if (!cache || !cache->ownWhole) {
        return std::nullopt;
    }
    const auto it = cache->own.find(*id);
    return RankingWith(*cache, it == cache->own.end() ? std::vector<RankingRow>{} : it->second);
}

// Compares the cache with the stamp the store already knows, and returns null when there is none.
// With a known stamp of 8, a cache of stamp 7 is passed over and one of 8 or later is used.
std::shared_ptr<const RankingService::Cache> RankingService::KnownCurrent() {
    const std::optional<std::uint64_t> stamp = store_.KnownStamp();
    if (!stamp) {
        return nullptr;
    }
    std::lock_guard lock(cacheMutex_);
    return cached_ && cached_->stamp >= *stamp ? cached_ : nullptr;
}

std::shared_ptr<const std::string> RankingService::CachedRanking() {
    const auto cache = KnownCurrent();
    return cache ? cache->body : nullptr;
}

std::shared_ptr<const std::string> RankingService::Ranking() {
    return Current()->body;
}

// Returns a ranking at least as new as the store's stamp at the time of the call, rendering it if
// need be. Published caches are not changed any more, so callers read them without a lock.
std::shared_ptr<const RankingService::Cache> RankingService::Current() {
    const std::uint64_t stamp = store_.ChangeStamp();
    const auto current = [&]() -> std::shared_ptr<const Cache> {
        std::lock_guard lock(cacheMutex_);
        return cached_ && cached_->stamp >= stamp ? cached_ : nullptr;
    };
    if (auto cache = current()) {
        return cache;
    }
    // One thread renders; the others wait for it and take its result.
    std::lock_guard render(renderMutex_);
    // Looked at again under the render lock: the thread that held it before may have published a
    // cache that is new enough.
    if (auto cache = current()) {
        return cache;
    }
    RankingSnapshot snapshot = store_.Ranking();
    auto made = std::make_shared<Cache>();
    // The snapshot's own stamp, not the one read above: the store may have changed in between, and
    // the cache must be marked with the state it shows.
    made->stamp = snapshot.stamp;
    // The ranking shows each player's handle, never the id.
    for (RankingRow& row : snapshot.rows) {
        row.id = handles_.Of(row.id);
    }
    // Rendered after the loop above, so that the text holds the handles.
    made->body = std::make_shared<const std::string>(RankingJson::Ranking(snapshot.rows));
    made->rows = std::move(snapshot.rows);
    made->ownWhole = snapshot.ownWhole;
    for (RankingRow& row : snapshot.own) {
        // The id has to be used as the key before the next line overwrites it with the handle,
        // since players are looked up by id.
        std::vector<RankingRow>& rows = made->own[row.id];
        row.id = handles_.Of(row.id);
        rows.push_back(std::move(row));
    }
    ++renders_;
    // Taken only to swap the pointer, so readers can use the old cache during the rendering.
    // renderMutex_ is still held here; code that needs both must take them in this order.
    std::lock_guard lock(cacheMutex_);
    cached_ = std::move(made);
    return cached_;
}

} // namespace tileback::server
