// SPDX-License-Identifier: MIT
#include "server/PostgresStore.h"

#include "platform/core/ParseInt.h"
#include "server/StoreError.h"

#include <libpq-fe.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <exception>
#include <functional>
#include <tuple>
#include <memory>

namespace tileback::server {

namespace {

// The same name stands as a literal in the pg_notify calls of kRegister and kRename; all must
// change together, or the listener hears nothing.
constexpr const char* kChannel = "tileback_ranking";

constexpr const char* kSchema = R"sql(
BEGIN;
SELECT pg_advisory_xact_lock(4122960177);
CREATE TABLE IF NOT EXISTS players (
    id text PRIMARY KEY,
    name text NOT NULL,
    created timestamptz NOT NULL DEFAULT now()
);
CREATE SEQUENCE IF NOT EXISTS bests_reached;
CREATE TABLE IF NOT EXISTS bests (
    player_id text NOT NULL REFERENCES players (id),
    chain_n text NOT NULL,
    score integer NOT NULL,
    reached bigint NOT NULL,
    PRIMARY KEY (player_id, chain_n)
);
CREATE INDEX IF NOT EXISTS bests_order ON bests (score DESC, reached);
CREATE TABLE IF NOT EXISTS meta (
    key text PRIMARY KEY,
    value bigint NOT NULL
);
SELECT coalesce((SELECT value FROM meta WHERE key = 'schema'), 1);
)sql";

// Each step from one version of the tables to the next, as for SQLite; the
// first version kept no version (no meta table). Version 2: an index of each
// player's scores, so that a rename learns at once whether the player has a
// row shown. Version 3: whether the server replayed a row's round (verified)
// and whether review must look at it first (flagged); rows kept before count
// as neither, and two partial indexes serve the ranking that shows replayed
// rows alone and review. Version 4: the records of replayed bests and the
// round ids used, as for SQLite.
// Version 5: each setting's bests in rank order, and the bests of each week
// (Monday 00:00 UTC on) beside the all-time ones, with the same marks;
// bests kept before it count in the all-time ranking only.
constexpr std::array<const char*, 4> kMigrations{
    "CREATE INDEX IF NOT EXISTS bests_player ON bests (player_id, score)",
    R"sql(
ALTER TABLE bests ADD COLUMN IF NOT EXISTS verified integer NOT NULL DEFAULT 0;
ALTER TABLE bests ADD COLUMN IF NOT EXISTS flagged integer NOT NULL DEFAULT 0;
CREATE INDEX IF NOT EXISTS bests_verified ON bests (score DESC, reached)
    WHERE verified = 1 AND flagged = 0;
CREATE INDEX IF NOT EXISTS bests_flagged ON bests (player_id) WHERE flagged = 1;
)sql",
    R"sql(
CREATE TABLE IF NOT EXISTS round_records (
    player_id text NOT NULL,
    chain_n text NOT NULL,
    public_id text NOT NULL,
    record bytea NOT NULL,
    PRIMARY KEY (player_id, chain_n)
);
CREATE INDEX IF NOT EXISTS round_records_public ON round_records (public_id, chain_n);
CREATE TABLE IF NOT EXISTS used_rounds (
    round_id text PRIMARY KEY,
    issued bigint NOT NULL
);
CREATE INDEX IF NOT EXISTS used_rounds_issued ON used_rounds (issued);
)sql",
    R"sql(
CREATE INDEX IF NOT EXISTS bests_setting ON bests (chain_n, score DESC, reached, verified, flagged);
CREATE TABLE IF NOT EXISTS week_bests (
    week bigint NOT NULL,
    chain_n text NOT NULL,
    player_id text NOT NULL REFERENCES players (id),
    score integer NOT NULL,
    reached bigint NOT NULL,
    verified integer NOT NULL DEFAULT 0,
    flagged integer NOT NULL DEFAULT 0,
    PRIMARY KEY (week, chain_n, player_id)
);
CREATE INDEX IF NOT EXISTS week_bests_order ON week_bests (week, chain_n, score DESC, reached, verified, flagged);
)sql",
};
constexpr long kSchemaVersion = 1 + static_cast<long>(kMigrations.size());

static_assert(RankingStore::kRows == 100, "the OFFSET below is that of the last row shown");

// The score of the last row the public sees, -1 while fewer are shown.
std::string EdgeOf(const std::string& visible) {
    return "coalesce((SELECT score FROM bests AS b WHERE " + visible +
           " ORDER BY score DESC, reached OFFSET 99 LIMIT 1), -1)";
}

// The one statement of a registration, in one snapshot, so that it is atomic
// by itself and many can share a transaction: the player must exist; a
// replayed round's id ($7, empty for none) is marked used, and a used one
// writes nothing; the row is inserted, or updated only when the new one
// beats it (a replayed round beats one that was not, then the higher score).
// Answers (player found, round id free, row written, others told). The
// player's best of the week that began at $6 is kept beside it when the
// score beats it. A replayed round's ($11) best is kept with its record
// ($10), or drops the record of the best it replaces when it has none.
// A write tells the other processes by NOTIFY only
// when it can change the rows shown: a row the public sees that beats the
// score of the last row shown (or fewer rows are shown), or a flagged one,
// which may take the place of one it saw. A transaction that notifies holds
// a database-wide lock until its commit is on disk, so notifying on every
// write would put all commits in single file. The last row's score is
// looked up only once a row was written. Where the public does not see some
// rows (`hides`), their own player does: such a row above the last one
// shown tells too, and so does a replayed round that replaces one (`old`
// is the row before the write).
std::string RegisterSql(const std::string& visible, bool hides) {
    std::string written = visible;
    for (std::size_t at = written.find("b."); at != std::string::npos; at = written.find("b.", at)) {
        written.replace(at, 2, "w.");
    }
    const std::string edge = EdgeOf(visible);
    const std::string tells =
        hides ? "w.score > " + edge +
                    " OR EXISTS (SELECT 1 FROM old AS o WHERE o.verified = 0 AND o.flagged = 0"
                    " AND o.score > " +
                    edge + ")"
              : written + " AND w.score > " + edge;
    return R"sql(
WITH known AS (SELECT id FROM players WHERE id = $1),
used AS (
    INSERT INTO used_rounds (round_id, issued)
    SELECT $7::text, $8::bigint FROM known WHERE $7::text <> ''
    ON CONFLICT (round_id) DO NOTHING
    RETURNING 1),
p AS (SELECT id FROM known WHERE $7::text = '' OR EXISTS (SELECT 1 FROM used)),
old AS (SELECT score, verified, flagged FROM bests WHERE player_id = $1 AND chain_n = $2),
weekly AS (
    INSERT INTO week_bests AS w (week, chain_n, player_id, score, reached, verified, flagged)
    SELECT $6::bigint, $2, id, $3::integer, nextval('bests_reached'), $4::integer, $5::integer
    FROM p
    ON CONFLICT (week, chain_n, player_id) DO UPDATE
        SET score = EXCLUDED.score, reached = EXCLUDED.reached,
            verified = EXCLUDED.verified, flagged = EXCLUDED.flagged
        WHERE w.verified < EXCLUDED.verified
           OR (w.verified = EXCLUDED.verified AND w.score < EXCLUDED.score)),
written AS (
    INSERT INTO bests AS b (player_id, chain_n, score, reached, verified, flagged)
    SELECT id, $2, $3::integer, nextval('bests_reached'), $4::integer, $5::integer FROM p
    ON CONFLICT (player_id, chain_n) DO UPDATE
        SET score = EXCLUDED.score, reached = EXCLUDED.reached,
            verified = EXCLUDED.verified, flagged = EXCLUDED.flagged
        WHERE b.verified < EXCLUDED.verified
           OR (b.verified = EXCLUDED.verified AND b.score < EXCLUDED.score)
    RETURNING b.score, b.verified, b.flagged),
kept AS (
    INSERT INTO round_records (player_id, chain_n, public_id, record)
    SELECT $1, $2, $9::text, $10::bytea FROM written
    WHERE $11::integer = 1 AND length($10::bytea) > 0
    ON CONFLICT (player_id, chain_n) DO UPDATE
        SET public_id = EXCLUDED.public_id, record = EXCLUDED.record),
dropped AS (
    DELETE FROM round_records
    WHERE player_id = $1 AND chain_n = $2 AND $11::integer = 1 AND length($10::bytea) = 0
      AND EXISTS (SELECT 1 FROM written)),
told AS (
    SELECT pg_notify('tileback_ranking', '') FROM written AS w
    WHERE w.flagged = 1 OR ()sql" +
           tells + R"sql())
SELECT (SELECT count(*) FROM known), (SELECT count(*) FROM p), (SELECT count(*) FROM written),
       (SELECT count(*) FROM told)
)sql";
}
// The parameters of the registration statement, in order; the record ($10) is bytes.
constexpr int kRegisterParams = 11;
constexpr int kRecordParam = 9;
using RegisterParams = std::array<std::string, kRegisterParams>;

// A rename tells the others only when the player has a row shown (or may have:
// one tied with the last row shown), or, where the public does not see some
// rows (`hides`), one of those that the player would see among them.
std::string RenameSql(const std::string& visible, bool hides) {
    const std::string own =
        hides ? " OR EXISTS (SELECT 1 FROM bests AS b WHERE b.player_id = renamed.id"
                " AND b.verified = 0 AND b.flagged = 0 AND b.score > " +
                    EdgeOf(visible) + ")"
              : "";
    return R"sql(
WITH renamed AS (UPDATE players SET name = $2 WHERE id = $1 RETURNING id, name),
told AS (
    SELECT pg_notify('tileback_ranking', '') FROM renamed
    WHERE (SELECT max(score) FROM bests AS b WHERE b.player_id = renamed.id AND )sql" +
           visible + ") >= " + EdgeOf(visible) + own + R"sql()
SELECT id, name, (SELECT count(*) FROM told) FROM renamed
)sql";
}

constexpr const char* kAddPlayer =
    "INSERT INTO players (id, name) VALUES ($1, $2) ON CONFLICT (id) DO NOTHING";
std::string RankingSql(const std::string& visible) {
    return "SELECT b.player_id, p.name, b.chain_n, b.score, b.verified "
           "FROM bests AS b JOIN players AS p ON p.id = b.player_id WHERE " +
           visible + " ORDER BY b.score DESC, b.reached LIMIT $1";
}
constexpr const char* kOwnHidden = R"sql(
SELECT b.player_id, p.name, b.chain_n, b.score, b.verified
FROM bests AS b JOIN players AS p ON p.id = b.player_id
WHERE b.player_id = $1 AND b.verified = 0 AND b.flagged = 0
ORDER BY b.score DESC, b.reached
)sql";
// Every player's rows of that kind above a score.
constexpr const char* kOwnAbove = R"sql(
SELECT b.player_id, p.name, b.chain_n, b.score, b.verified
FROM bests AS b JOIN players AS p ON p.id = b.player_id
WHERE b.score > $1::integer AND b.verified = 0 AND b.flagged = 0
ORDER BY b.score DESC, b.reached LIMIT $2
)sql";
constexpr const char* kReadRecord = R"sql(
SELECT r.record FROM round_records AS r
JOIN bests AS b ON b.player_id = r.player_id AND b.chain_n = r.chain_n
WHERE r.public_id = $1 AND r.chain_n = $2 AND b.flagged = 0
)sql";
constexpr const char* kForgetRounds = "DELETE FROM used_rounds WHERE issued < $1::bigint";

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

std::string FirstLine(const char* text) {
    std::string s = text ? text : "";
    const auto nl = s.find('\n');
    return nl == std::string::npos ? s : s.substr(0, nl);
}

// Takes ownership of raw, so that it is freed on the throwing path too. A null result counts as a
// failure and takes its message from the connection, as there is no result to ask.
Result Check(PGconn* c, PGresult* raw, const char* what) {
    Result r(raw, &PQclear);
    const auto status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        throw StoreError(std::string("postgresql: ") + what + ": " +
                         FirstLine(r ? PQresultErrorMessage(r.get()) : PQerrorMessage(c)));
    }
    return r;
}

// Runs a prepared statement. Parameters are text, but those whose index is
// in `binary` (bytea) are sent as their bytes; `binaryResult` asks for the
// answer's columns as bytes too.
Result Exec(PGconn* c, const char* name, std::initializer_list<std::string_view> params,
            std::initializer_list<std::size_t> binary = {}, bool binaryResult = false) {
    constexpr std::size_t kMost = 12;
    std::array<std::string, kMost> copies;
    std::array<const char*, kMost> values{};
    std::array<int, kMost> lengths{};
    std::array<int, kMost> formats{};
    std::size_t n = 0;
    for (const std::string_view p : params) {
        copies[n] = std::string(p);
        values[n] = copies[n].c_str();
        lengths[n] = static_cast<int>(copies[n].size());
        ++n;
    }
    for (const std::size_t i : binary) {
        formats[i] = 1;
    }
    return Check(c,
                 PQexecPrepared(c, name, static_cast<int>(n), values.data(), lengths.data(),
                                formats.data(), binaryResult ? 1 : 0),
                 name);
}

void IgnoreNotice(void*, const char*) {}

} // namespace

// A pooled connection for one operation; a connection found broken is closed
// instead of going back.
class PostgresStore::Lease {
public:
    Lease(PostgresStore& store, PGconn* c, bool batch = false)
        : store_(store), c_(c), batch_(batch) {}
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    ~Lease() { store_.GiveBack(c_, broken_ || PQstatus(c_) != CONNECTION_OK, batch_); }
    PGconn* get() const { return c_; }
    // Closes the connection instead of giving it back: it was left in a
    // state the next operation cannot start from.
    void Discard() { broken_ = true; }

private:
    PostgresStore& store_;
    PGconn* c_;
    bool batch_;
    bool broken_ = false;
};

// A registration, while it waits for a connection or for the batch it was
// taken into.
struct PostgresStore::Pending {
    RegisterParams params;
    std::uint64_t ticket = 0;
    std::condition_variable wake;
    // Handed to it (or leave to open one): it runs a batch.
    pg_conn* conn = nullptr;
    bool mayOpen = false;
    // Its batch is over: `result`, or `error` when it failed.
    bool done = false;
    Registration result = Registration::UnknownPlayer;
    bool told = false;
    std::exception_ptr error;
};

PostgresStore::PostgresStore(std::string url, std::size_t connections, std::string password,
                             Unverified unverified)
    : RankingStore(unverified), url_(std::move(url)), password_(std::move(password)),
      maxConnections_(connections < 1 ? 1 : connections) {
    PGconn* first = Connect();
    try {
        MakeTables(first);
        Prepare(first);
    } catch (...) {
        PQfinish(first);
        throw;
    }
    idle_.push_back(first);
    open_ = 1;
    stopFd_ = eventfd(0, EFD_CLOEXEC);
    if (stopFd_ < 0) {
        PQfinish(first);
        throw StoreError("postgresql: cannot make the listener's stop signal");
    }
    listener_ = std::thread([this] { Listen(); });
    // Start with the listener's first attempt made, so that the first
    // rankings are cached (or, failing that, known to be uncached).
    std::unique_lock lock(poolMutex_);
    listenerStarted_.wait(lock, [&] { return firstListen_; });
}

PostgresStore::~PostgresStore() {
    const std::uint64_t one = 1;
    // The listener polls the eventfd without reading it, so it stays readable and ends whichever
    // wait the listener is in or reaches next.
    [[maybe_unused]] const auto written = ::write(stopFd_, &one, sizeof(one));
    if (listener_.joinable()) {
        listener_.join();
    }
    ::close(stopFd_);
    // idle_ lacks connections still on lease, so operations must have ended before destruction.
    for (PGconn* c : idle_) {
        PQfinish(c);
    }
}

void PostgresStore::MakeTables(pg_conn* c) const {
    // One process at a time, in one transaction: under the advisory lock,
    // the tables are made or brought up to this version.
    const Result read = Check(c, PQexec(c, kSchema), "making the tables");
    const long version = std::atol(PQgetvalue(read.get(), 0, 0));
    try {
        if (version > kSchemaVersion) {
            throw StoreError("postgresql: " + Redacted(url_) + " has tables of version " +
                             std::to_string(version) + ", newer than this server's (" +
                             std::to_string(kSchemaVersion) + "): run a newer tileback-ranking");
        }
        for (long v = version; v < kSchemaVersion; ++v) {
            Check(c, PQexec(c, kMigrations[static_cast<std::size_t>(v - 1)]), "migration");
        }
        const std::string mark = "INSERT INTO meta (key, value) VALUES ('schema', " +
                                 std::to_string(kSchemaVersion) +
                                 ") ON CONFLICT (key) DO UPDATE SET value = EXCLUDED.value";
        Check(c, PQexec(c, mark.c_str()), "migration");
        Check(c, PQexec(c, "COMMIT"), "making the tables");
    } catch (...) {
        PQclear(PQexec(c, "ROLLBACK"));
        throw;
    }
}

pg_conn* PostgresStore::Connect() const {
    // The URL's own settings win over these defaults: a connection attempt
    // gives up after 10 s, and the server shows who is connected.
    // A password given apart from the URL comes after it and wins.
    const char* keys[] = {"connect_timeout", "application_name", "dbname",
                          password_.empty() ? nullptr : "password", nullptr};
    const char* values[] = {"10", "tileback-ranking", url_.c_str(), password_.c_str(), nullptr};
    PGconn* c = PQconnectdbParams(keys, values, 1);
    if (!c || PQstatus(c) != CONNECTION_OK) {
        const std::string reason = c ? FirstLine(PQerrorMessage(c)) : "out of memory";
        PQfinish(c);
        throw StoreError("postgresql: cannot connect to " + Redacted(url_) + ": " + reason);
    }
    PQsetNoticeProcessor(c, &IgnoreNotice, nullptr);
    return c;
}

void PostgresStore::Prepare(pg_conn* c) const {
    const std::string visible = VisibleCondition();
    const bool hides = UnverifiedRule() != Unverified::Accept;
    Check(c, PQprepare(c, "register", RegisterSql(visible, hides).c_str(), 0, nullptr),
          "prepare");
    Check(c, PQprepare(c, "rename", RenameSql(visible, hides).c_str(), 0, nullptr), "prepare");
    Check(c, PQprepare(c, "read_record", kReadRecord, 0, nullptr), "prepare");
    Check(c, PQprepare(c, "forget_rounds", kForgetRounds, 0, nullptr), "prepare");
    Check(c, PQprepare(c, "add_player", kAddPlayer, 0, nullptr), "prepare");
    Check(c, PQprepare(c, "ranking", RankingSql(visible).c_str(), 0, nullptr), "prepare");
    Check(c, PQprepare(c, "own_hidden", kOwnHidden, 0, nullptr), "prepare");
    Check(c, PQprepare(c, "own_above", kOwnAbove, 0, nullptr), "prepare");
    Check(c, PQprepare(c, "player_exists", "SELECT 1 FROM players WHERE id = $1", 0, nullptr),
          "prepare");
    PrepareBoards(c, visible);
}

PostgresStore::Lease PostgresStore::Acquire() {
    std::unique_lock lock(poolMutex_);
    // Registrations held back only by the batches running leave the idle
    // connections to the others.
    const bool queued =
        !waiters_.empty() || (!registrations_.empty() && batches_ < kBatchesAtOnce);
    if (!queued && !idle_.empty()) {
        PGconn* c = idle_.back();
        idle_.pop_back();
        return Lease(*this, c);
    }
    if (queued || open_ >= maxConnections_) {
        Waiter me;
        me.ticket = ++tickets_;
        waiters_.push_back(&me);
        me.wake.wait(lock, [&] { return me.conn != nullptr || me.mayOpen; });
        if (me.conn) {
            return Lease(*this, me.conn);
        }
    }
    // Open a connection of our own (there is room, or one broke).
    ++open_;
    lock.unlock();
    PGconn* c = nullptr;
    try {
        c = Connect();
        Prepare(c);
        return Lease(*this, c);
    } catch (...) {
        PQfinish(c);
        GiveBack(nullptr, true);
        throw;
    }
}

void PostgresStore::GiveBack(pg_conn* c, bool broken, bool endsBatch) {
    if (broken) {
        PQfinish(c);
    }
    std::lock_guard lock(poolMutex_);
    if (broken) {
        --open_;
    }
    if (endsBatch) {
        --batches_;
    }
    // Registrations wait while enough batches run.
    const bool batchMayStart = !registrations_.empty() && batches_ < kBatchesAtOnce;
    if (waiters_.empty() && !batchMayStart) {
        if (!broken) {
            idle_.push_back(c);
        }
        return;
    }
    // The longest waiter takes it, or opens a connection in place of the
    // broken one; a registration takes the others waiting with it.
    const auto hand = [&](auto& queue) {
        auto* next = queue.front();
        queue.pop_front();
        if (broken) {
            next->mayOpen = true;
        } else {
            next->conn = c;
        }
        next->wake.notify_one();
    };
    if (!batchMayStart ||
        (!waiters_.empty() && waiters_.front()->ticket < registrations_.front()->ticket)) {
        hand(waiters_);
    } else {
        ++batches_;
        hand(registrations_);
    }
}

std::size_t PostgresStore::WaitingRegistrations() {
    std::lock_guard lock(poolMutex_);
    return registrations_.size();
}

void PostgresStore::Listen() {
    const auto stopped = [&](int timeoutMs) {
        pollfd p{stopFd_, POLLIN, 0};
        return ::poll(&p, 1, timeoutMs) > 0;
    };
    while (true) {
        PGconn* c = nullptr;
        try {
            c = Connect();
            Check(c, PQexec(c, (std::string("LISTEN ") + kChannel).c_str()), "listen");
        } catch (const StoreError&) {
            PQfinish(c);
            c = nullptr;
        }
        if (c) {
            // Anything written before LISTEN took hold is covered by this
            // change, made before the stamp counts as cached again: a reader
            // that sees the listener up sees the stamp moved.
            ++generation_;
            listening_ = true;
        }
        {
            std::lock_guard lock(poolMutex_);
            firstListen_ = true;
        }
        listenerStarted_.notify_all();
        if (c) {
            while (true) {
                std::array<pollfd, 2> fds{pollfd{PQsocket(c), POLLIN, 0},
                                          pollfd{stopFd_, POLLIN, 0}};
                if (::poll(fds.data(), fds.size(), -1) < 0) {
                    continue;
                }
                if (fds[1].revents != 0) {
                    listening_ = false;
                    PQfinish(c);
                    return;
                }
                if (PQconsumeInput(c) == 0) {
                    break;
                }
                bool changed = false;
                while (PGnotify* n = PQnotifies(c)) {
                    changed = true;
                    PQfreemem(n);
                }
                if (changed) {
                    ++generation_;
                }
            }
            listening_ = false;
            PQfinish(c);
        }
        if (stopped(1000)) {
            return;
        }
    }
}

bool PostgresStore::AddPlayer(const PlayerRecord& player) {
    Lease c = Acquire();
    const Result r = Exec(c.get(), "add_player", {player.id, player.name});
    return std::string_view(PQcmdTuples(r.get())) == "1";
}

bool PostgresStore::PlayerExists(std::string_view id) {
    Lease c = Acquire();
    const Result r = Exec(c.get(), "player_exists", {id});
    return PQntuples(r.get()) == 1;
}

namespace {

// Reads a registration's answer (see RegisterSql).
Registration Answer(const PGresult* r, bool& told) {
    const auto value = [&](int column) { return std::string_view(PQgetvalue(r, 0, column)); };
    if (PQntuples(r) != 1 || value(0) == "0") {
        return Registration::UnknownPlayer;
    }
    if (value(1) == "0") {
        return Registration::UsedRound;
    }
    if (value(2) == "0") {
        return Registration::NotNewRecord;
    }
    told = value(3) != "0";
    return Registration::NewRecord;
}

struct RegisterValues {
    std::array<const char*, kRegisterParams> values{};
    std::array<int, kRegisterParams> lengths{};
    std::array<int, kRegisterParams> formats{};
    explicit RegisterValues(const RegisterParams& params) {
        for (std::size_t i = 0; i < params.size(); ++i) {
            values[i] = params[i].c_str();
            lengths[i] = static_cast<int>(params[i].size());
        }
        formats[kRecordParam] = 1;
    }
};

// One statement of a batch failed, so its transaction was rolled back and
// none of the batch is kept; the connection is fine.
struct StatementFailed {};

StoreError Lost(PGconn* c) {
    return StoreError("postgresql: register: " + FirstLine(PQerrorMessage(c)));
}

// The next result of a pipeline: each command's is followed by a null one,
// read here too; the synchronisation point's is not.
Result NextResult(PGconn* c) {
    Result r(PQgetResult(c), &PQclear);
    if (!r) {
        throw Lost(c);
    }
    if (PQresultStatus(r.get()) != PGRES_PIPELINE_SYNC) {
        while (PGresult* extra = PQgetResult(c)) {
            PQclear(extra);
        }
    }
    return r;
}

// Sends what libpq holds for the server, reading what the server answers
// meanwhile so that neither side waits for the other with full buffers.
void FlushAll(PGconn* c) {
    while (true) {
        const int left = PQflush(c);
        if (left == 0) {
            return;
        }
        if (left < 0) {
            throw Lost(c);
        }
        pollfd p{PQsocket(c), POLLIN | POLLOUT, 0};
        if (::poll(&p, 1, -1) < 0) {
            continue;
        }
        if ((p.revents & POLLIN) != 0 && PQconsumeInput(c) == 0) {
            throw Lost(c);
        }
    }
}

// Runs the registrations in one transaction, sent all at once: BEGIN, each
// one's statement, COMMIT. Throws StatementFailed when one statement
// failed (nothing kept), StoreError when the connection or the commit did
// (nothing known to be kept).
void RunPipelined(PGconn* c, const std::vector<const RegisterParams*>& batch,
                  const std::function<void(std::size_t, const PGresult*)>& answer) {
    if (PQenterPipelineMode(c) != 1 || PQsetnonblocking(c, 1) != 0) {
        throw Lost(c);
    }
    const auto send = [&](int sent) {
        if (sent != 1) {
            throw Lost(c);
        }
    };
    send(PQsendQueryParams(c, "BEGIN", 0, nullptr, nullptr, nullptr, nullptr, 0));
    for (const RegisterParams* params : batch) {
        const RegisterValues v(*params);
        send(PQsendQueryPrepared(c, "register", kRegisterParams, v.values.data(),
                                 v.lengths.data(), v.formats.data(), 0));
    }
    send(PQsendQueryParams(c, "COMMIT", 0, nullptr, nullptr, nullptr, nullptr, 0));
    send(PQpipelineSync(c));
    FlushAll(c);
    if (PQsetnonblocking(c, 0) != 0) {
        throw Lost(c);
    }
    std::string failure;
    const auto fails = [&](const Result& r) {
        const auto status = PQresultStatus(r.get());
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
            return false;
        }
        if (failure.empty() && status != PGRES_PIPELINE_ABORTED) {
            failure = FirstLine(PQresultErrorMessage(r.get()));
        }
        return true;
    };
    bool failed = fails(NextResult(c));
    std::vector<Result> answers;
    answers.reserve(batch.size());
    for (std::size_t i = 0; i < batch.size(); ++i) {
        answers.push_back(NextResult(c));
        failed = fails(answers.back()) || failed;
    }
    const bool statementFailed = failed;
    failed = fails(NextResult(c)) || failed;
    if (PQresultStatus(NextResult(c).get()) != PGRES_PIPELINE_SYNC || PQexitPipelineMode(c) != 1) {
        throw Lost(c);
    }
    if (PQstatus(c) != CONNECTION_OK) {
        throw Lost(c);
    }
    if (statementFailed) {
        if (PQtransactionStatus(c) != PQTRANS_IDLE) {
            Check(c, PQexec(c, "ROLLBACK"), "register");
        }
        throw StatementFailed{};
    }
    if (failed) {
        throw StoreError("postgresql: register: " + failure);
    }
    for (std::size_t i = 0; i < batch.size(); ++i) {
        answer(i, answers[i].get());
    }
}

} // namespace

void PostgresStore::RunBatch(pg_conn* c, std::vector<Pending*>& batch) {
    const auto alone = [&](Pending& p) {
        const RegisterValues v(p.params);
        const Result r = Check(c,
                               PQexecPrepared(c, "register", kRegisterParams, v.values.data(),
                                              v.lengths.data(), v.formats.data(), 0),
                               "register");
        p.result = Answer(r.get(), p.told);
    };
    if (batch.size() == 1) {
        alone(*batch.front());
        return;
    }
    // Rows locked in one order by every batch (of every process), so that
    // two batches never wait for each other's rows.
    std::stable_sort(batch.begin(), batch.end(), [](const Pending* a, const Pending* b) {
        return std::tie(a->params[0], a->params[1]) < std::tie(b->params[0], b->params[1]);
    });
    std::vector<const RegisterParams*> params;
    for (const Pending* p : batch) {
        params.push_back(&p->params);
    }
    try {
        RunPipelined(c, params, [&](std::size_t i, const PGresult* r) {
            batch[i]->result = Answer(r, batch[i]->told);
        });
    } catch (const StatementFailed&) {
        // One of them failed and took the others' transaction with it:
        // each alone, so that each gets its own answer.
        for (Pending* p : batch) {
            try {
                alone(*p);
            } catch (const StoreError&) {
                p->error = std::current_exception();
            }
        }
    }
}

Registration PostgresStore::RegisterIfNewRecord(std::string_view id, std::string_view chainAndN,
                                                int score, const RoundCheck& check) {
    // Enough to share a commit among many, few enough that none waits long.
    constexpr std::size_t kBatch = 64;
    Pending me;
    const bool replayed = !check.roundId.empty() || check.verified;
    me.params = {std::string(id),
                 std::string(chainAndN),
                 std::to_string(score),
                 check.verified ? "1" : "0",
                 check.flagged ? "1" : "0",
                 std::to_string(WeekStart(Now())),
                 check.roundId,
                 std::to_string(check.issuedMs),
                 check.publicId,
                 check.record,
                 replayed ? "1" : "0"};
    PGconn* c = nullptr;
    bool open = false;
    {
        std::unique_lock lock(poolMutex_);
        const bool queued =
            !waiters_.empty() || !registrations_.empty() || batches_ >= kBatchesAtOnce;
        if (!queued && !idle_.empty()) {
            c = idle_.back();
            idle_.pop_back();
            ++batches_;
        } else if (!queued && open_ < maxConnections_) {
            ++open_;
            ++batches_;
            open = true;
        } else {
            me.ticket = ++tickets_;
            registrations_.push_back(&me);
            me.wake.wait(lock, [&] { return me.done || me.conn != nullptr || me.mayOpen; });
            if (me.done) {
                if (me.error) {
                    std::rethrow_exception(me.error);
                }
                return me.result;
            }
            c = me.conn;
            if (me.mayOpen) {
                ++open_;
                open = true;
            }
        }
    }
    if (open) {
        try {
            c = Connect();
            Prepare(c);
        } catch (...) {
            PQfinish(c);
            GiveBack(nullptr, true, true);
            throw;
        }
    }
    // This one runs a batch: itself and those waiting behind it. The
    // connection goes on to the next waiter before these are answered.
    std::vector<Pending*> batch{&me};
    {
        Lease lease(*this, c, true);
        {
            std::lock_guard lock(poolMutex_);
            while (!registrations_.empty() && batch.size() < kBatch) {
                batch.push_back(registrations_.front());
                registrations_.pop_front();
            }
        }
        try {
            RunBatch(c, batch);
        } catch (...) {
            // Each of them waits for an answer: the failure is theirs too.
            for (Pending* p : batch) {
                p->error = std::current_exception();
            }
        }
        if (PQpipelineStatus(c) != PQ_PIPELINE_OFF || PQtransactionStatus(c) != PQTRANS_IDLE) {
            lease.Discard();
        }
    }
    // Told before any of them is answered: a ranking read after the answer
    // is read afresh.
    if (std::any_of(batch.begin(), batch.end(),
                    [](const Pending* p) { return p->told && !p->error; })) {
        ++generation_;
    }
    {
        std::lock_guard lock(poolMutex_);
        for (Pending* p : batch) {
            if (p != &me) {
                p->done = true;
                p->wake.notify_one();
            }
        }
    }
    if (me.error) {
        std::rethrow_exception(me.error);
    }
    return me.result;
}

std::optional<std::string> PostgresStore::RoundRecord(std::string_view publicId,
                                                      std::string_view chainAndN) {
    Lease c = Acquire();
    const Result r = Exec(c.get(), "read_record", {publicId, chainAndN}, {}, true);
    if (PQntuples(r.get()) != 1) {
        return std::nullopt;
    }
    return std::string(PQgetvalue(r.get(), 0, 0),
                       static_cast<std::size_t>(PQgetlength(r.get(), 0, 0)));
}

void PostgresStore::ForgetRoundsBefore(std::int64_t issuedMs) {
    Lease c = Acquire();
    Exec(c.get(), "forget_rounds", {std::to_string(issuedMs)});
}

std::optional<PlayerRecord> PostgresStore::Rename(std::string_view id, std::string_view name) {
    Lease c = Acquire();
    const Result r = Exec(c.get(), "rename", {id, name});
    // An unknown id updates nothing, so no row comes back.
    if (PQntuples(r.get()) != 1) {
        return std::nullopt;
    }
    if (std::string_view(PQgetvalue(r.get(), 0, 2)) != "0") {
        ++generation_;
    }
    return PlayerRecord{PQgetvalue(r.get(), 0, 0), PQgetvalue(r.get(), 0, 1)};
}

namespace {

std::vector<RankingRow> RowsOf(const PGresult* r) {
    const int rows = PQntuples(r);
    std::vector<RankingRow> out;
    out.reserve(static_cast<std::size_t>(rows));
    for (int i = 0; i < rows; ++i) {
        // An integer column: PostgreSQL writes it as plain decimal digits.
        const auto score = platform::ParseInt(PQgetvalue(r, i, 3), platform::IntRange::Of<int>(),
                                              platform::Sign::MinusAllowed);
        if (!score) {
            throw StoreError("postgresql: ranking: a score that is not a 32-bit whole number");
        }
        out.push_back({PQgetvalue(r, i, 0), PQgetvalue(r, i, 1), PQgetvalue(r, i, 2),
                       static_cast<int>(*score), std::string_view(PQgetvalue(r, i, 4)) == "1"});
    }
    return out;
}

// Runs `sql` once, unprepared: review's statements, which run seldom.
Result Once(PGconn* c, const char* sql, std::initializer_list<std::string_view> params) {
    std::vector<std::string> copies(params.begin(), params.end());
    std::vector<const char*> values;
    for (const std::string& p : copies) {
        values.push_back(p.c_str());
    }
    return Check(c,
                 PQexecParams(c, sql, static_cast<int>(values.size()), nullptr, values.data(),
                              nullptr, nullptr, 0),
                 "review");
}

} // namespace

RankingSnapshot PostgresStore::Ranking() {
    RankingSnapshot snapshot;
    // Read before the query: a change committed after it moves the stamp on.
    snapshot.stamp = generation_.load();
    Lease c = Acquire();
    const std::string limitText = std::to_string(kRows);
    const Result r = Exec(c.get(), "ranking", {limitText});
    snapshot.rows = RowsOf(r.get());
    if (UnverifiedRule() != Unverified::Accept) {
        const std::string edge =
            std::to_string(snapshot.rows.size() < kRows ? -1 : snapshot.rows.back().score);
        const Result own = Exec(c.get(), "own_above", {edge, std::to_string(kOwnRows + 1)});
        snapshot.own = RowsOf(own.get());
        if (snapshot.own.size() > kOwnRows) {
            snapshot.own.clear();
            snapshot.ownWhole = false;
        }
    }
    return snapshot;
}

std::vector<RankingRow> PostgresStore::OwnHiddenRows(std::string_view id) {
    if (UnverifiedRule() == Unverified::Accept) {
        return {};
    }
    Lease c = Acquire();
    const Result r = Exec(c.get(), "own_hidden", {id});
    return RowsOf(r.get());
}

std::vector<RankingRow> PostgresStore::FlaggedRows() {
    Lease c = Acquire();
    const Result r = Once(c.get(), R"sql(
        SELECT b.player_id, p.name, b.chain_n, b.score, b.verified
        FROM bests AS b JOIN players AS p ON p.id = b.player_id
        WHERE b.flagged = 1 ORDER BY b.score DESC, b.reached)sql",
                          {});
    return RowsOf(r.get());
}

bool PostgresStore::ReviewChange(const char* sql, std::string_view id, std::string_view chainAndN) {
    Lease c = Acquire();
    const Result r = Once(c.get(), sql, {id, chainAndN});
    const bool changed = PQntuples(r.get()) > 0;
    if (changed) {
        ++generation_;
    }
    return changed;
}

bool PostgresStore::Approve(std::string_view id, std::string_view chainAndN) {
    return ReviewChange(R"sql(
        WITH changed AS (UPDATE bests SET flagged = 0
                         WHERE player_id = $1 AND chain_n = $2 AND flagged = 1 RETURNING 1),
        weeks AS (UPDATE week_bests SET flagged = 0
                  WHERE player_id = $1 AND chain_n = $2 AND flagged = 1)
        SELECT pg_notify('tileback_ranking', '') FROM changed)sql",
                        id, chainAndN);
}

bool PostgresStore::Remove(std::string_view id, std::string_view chainAndN) {
    return ReviewChange(R"sql(
        WITH changed AS (DELETE FROM bests WHERE player_id = $1 AND chain_n = $2 RETURNING 1),
        weeks AS (DELETE FROM week_bests WHERE player_id = $1 AND chain_n = $2),
        records AS (DELETE FROM round_records WHERE player_id = $1 AND chain_n = $2)
        SELECT pg_notify('tileback_ranking', '') FROM changed)sql",
                        id, chainAndN);
}

std::optional<std::string>
PostgresStore::FindPlayer(const std::function<bool(const std::string&)>& visit) {
    Lease c = Acquire();
    const Result r = Once(c.get(), "SELECT id FROM players", {});
    for (int i = 0; i < PQntuples(r.get()); ++i) {
        std::string id = PQgetvalue(r.get(), i, 0);
        if (visit(id)) {
            return id;
        }
    }
    return std::nullopt;
}

std::uint64_t PostgresStore::ChangeStamp() {
    if (!listening_.load()) {
        // Without a listener, changes by other processes go unheard, so each call moves the stamp
        // on and a ranking kept under an earlier one no longer matches.
        return ++generation_;
    }
    return generation_.load();
}

void PostgresStore::Ping() {
    Lease c = Acquire();
    Check(c.get(), PQexec(c.get(), "SELECT 1"), "ping");
}

std::optional<std::uint64_t> PostgresStore::KnownStamp() {
    if (!listening_.load()) {
        return std::nullopt;
    }
    return generation_.load();
}

std::string PostgresStore::Describe() const {
    return Redacted(url_);
}

std::string PostgresStore::Redacted(const std::string& url) {
    std::string out = url;
    const auto scheme = out.find("://");
    if (scheme != std::string::npos) {
        const auto start = scheme + 3;
        const auto end = out.find_first_of("/?", start);
        // The last '@' before the path ends the user part, so an '@' inside the password is hidden
        // with it: "user:x@y@host/db" after the scheme becomes "user:***@host/db".
        const auto at = out.rfind('@', end == std::string::npos ? out.size() : end);
        if (at != std::string::npos && at >= start) {
            const auto colon = out.find(':', start);
            if (colon != std::string::npos && colon < at) {
                out.replace(colon, at - colon, ":***");
            }
        }
    }
    for (auto p = out.find("password="); p != std::string::npos; p = out.find("password=", p + 1)) {
        const auto valueStart = p + 9;
        // Without a '&' everything up to the end is hidden, which in the space-separated keyword
        // form covers the settings after the password too.
        const auto valueEnd = out.find('&', valueStart);
        out.replace(valueStart,
                    (valueEnd == std::string::npos ? out.size() : valueEnd) - valueStart, "***");
    }
    return out;
}

// The boards: each setting's all-time bests (bests) and weekly bests
// (week_bests), read through the indexes bests_setting and week_bests_order.

namespace {

struct BoardStatement {
    const char* name;
    // "{B}" stands for the board's condition; the week is the parameter
    // after the statement's own `params`.
    const char* text;
    int params;
};

// The columns of a row, as the ranking answers them.
#define TILEBACK_ROWS                                                                              \
    "SELECT b.player_id, p.name, b.chain_n, b.score, b.verified FROM {T} AS b "                   \
    "JOIN players AS p ON p.id = b.player_id WHERE {B} "

// The player's row and its neighbours in one statement (one round trip and
// one snapshot): rows of part 0 (the player's, with the ties ahead of it in
// `ahead`), 1 (above), 2 (below), each with when it was reached, in no
// order, and 3 (whether the player exists, in `ahead`). $2 is the id, $3 the
// rows either side.
// The player's score and reached are scalar subqueries, not a join, so that
// each side is a range of the index read in its order and cut at $3 rows.
#define TILEBACK_SIDE(TIES, BEYOND, ORDER)                                                        \
    "(SELECT * FROM ((SELECT b.player_id, b.score, b.reached, b.verified FROM {T} AS b WHERE {B} "             \
    "AND b.score = (SELECT score FROM me) AND " TIES " LIMIT $3::bigint) UNION ALL "               \
    "(SELECT b.player_id, b.score, b.reached, b.verified FROM {T} AS b WHERE {B} AND " BEYOND                  \
    " LIMIT $3::bigint)) AS s ORDER BY " ORDER " LIMIT $3::bigint)"
constexpr const char* kAroundSql =
    "WITH me AS MATERIALIZED (SELECT b.score, b.reached, p.name, b.verified FROM {T} AS b "
    "JOIN players AS p "
    "ON p.id = b.player_id WHERE {B} AND b.player_id = $2), "
    "up AS " TILEBACK_SIDE("b.reached < (SELECT reached FROM me) ORDER BY b.reached DESC",
                           "b.score > (SELECT score FROM me) ORDER BY b.score, b.reached DESC",
                           "score, reached DESC") ", "
    "down AS " TILEBACK_SIDE("b.reached > (SELECT reached FROM me) ORDER BY b.reached",
                             "b.score < (SELECT score FROM me) ORDER BY b.score DESC, b.reached",
                             "score DESC, reached") " "
    "SELECT 0 AS part, $2::text AS id, me.name, me.score, (SELECT count(*) FROM {T} AS b "
    "WHERE {B} AND b.score = (SELECT score FROM me) AND b.reached < (SELECT reached FROM me)) "
    "AS ahead, me.reached, me.verified FROM me "
    "UNION ALL SELECT 1, up.player_id, p.name, up.score, 0, up.reached, up.verified FROM up "
    "JOIN players AS p ON p.id = up.player_id "
    "UNION ALL SELECT 2, down.player_id, p.name, down.score, 0, down.reached, down.verified "
    "FROM down "
    "JOIN players AS p ON p.id = down.player_id "
    "UNION ALL SELECT 3, NULL, NULL, NULL, (SELECT count(*) FROM players WHERE id = $2), NULL, "
    "NULL";
#undef TILEBACK_SIDE

constexpr std::array<BoardStatement, 3> kBoardStatements{{
    {"distribution", "SELECT b.score, count(*) FROM {T} AS b WHERE {B} GROUP BY b.score "
                     "ORDER BY b.score", 1},
    {"page", TILEBACK_ROWS "AND b.score <= $2::integer ORDER BY b.score DESC, b.reached "
             "LIMIT $4::bigint OFFSET $3::bigint", 4},
    {"around", kAroundSql, 3},
}};
#undef TILEBACK_ROWS

std::string Replace(std::string text, std::string_view what, const std::string& with) {
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size())) {
        text.replace(at, what.size(), with);
    }
    return text;
}

// The prepared name of a board statement: "all_page", "week_page".
std::string BoardName(const char* name, const Board& board) {
    return std::string(board.weekStart != 0 ? "week_" : "all_") + name;
}

// Runs a board statement with the board's setting first, `params` next and
// the week (for a weekly board) last.
Result OnBoard(PGconn* c, std::size_t statement, const Board& board,
               std::initializer_list<std::string> params) {
    std::vector<std::string> copies{board.chainAndN};
    copies.insert(copies.end(), params.begin(), params.end());
    if (board.weekStart != 0) {
        copies.push_back(std::to_string(board.weekStart));
    }
    std::vector<const char*> values;
    for (const std::string& v : copies) {
        values.push_back(v.c_str());
    }
    const std::string name = BoardName(kBoardStatements[statement].name, board);
    return Check(c,
                 PQexecPrepared(c, name.c_str(), static_cast<int>(values.size()), values.data(),
                                nullptr, nullptr, 0),
                 name.c_str());
}

int ScoreOf(const char* text) {
    const auto score =
        platform::ParseInt(text, platform::IntRange::Of<int>(), platform::Sign::MinusAllowed);
    if (!score) {
        throw StoreError("postgresql: a score that is not a 32-bit whole number");
    }
    return static_cast<int>(*score);
}

std::uint64_t CountOf(const char* text) {
    const auto n = platform::ParseInt(text, {0, platform::IntRange::Of<std::int64_t>().max});
    if (!n) {
        throw StoreError("postgresql: a count that is not a whole number");
    }
    return static_cast<std::uint64_t>(*n);
}

void ReadRows(const Result& r, std::vector<RankingRow>& out) {
    for (int i = 0; i < PQntuples(r.get()); ++i) {
        out.push_back({PQgetvalue(r.get(), i, 0), PQgetvalue(r.get(), i, 1),
                       PQgetvalue(r.get(), i, 2), ScoreOf(PQgetvalue(r.get(), i, 3)),
                       std::string_view(PQgetvalue(r.get(), i, 4)) == "1"});
    }
}

enum : std::size_t { kDistribution, kPage, kAround };

} // namespace

void PostgresStore::PrepareBoards(pg_conn* c, const std::string& visible) {
    for (const BoardStatement& s : kBoardStatements) {
        for (const bool week : {false, true}) {
            std::string text = Replace(s.text, "{T}", week ? "week_bests" : "bests");
            text = Replace(std::move(text), "{B}",
                           (week ? "b.chain_n = $1 AND b.week = $" + std::to_string(s.params + 1) +
                                       "::bigint"
                                 : std::string("b.chain_n = $1")) +
                               " AND " + visible);
            const std::string name = std::string(week ? "week_" : "all_") + s.name;
            Check(c, PQprepare(c, name.c_str(), text.c_str(), 0, nullptr), "prepare");
        }
    }
    Check(c, PQprepare(c, "write_stamp", "SELECT last_value FROM bests_reached", 0, nullptr),
          "prepare");
}

std::vector<ScoreCount> PostgresStore::Distribution(const Board& board) {
    Lease c = Acquire();
    const Result r = OnBoard(c.get(), kDistribution, board, {});
    std::vector<ScoreCount> out;
    out.reserve(static_cast<std::size_t>(PQntuples(r.get())));
    for (int i = 0; i < PQntuples(r.get()); ++i) {
        out.push_back({ScoreOf(PQgetvalue(r.get(), i, 0)), CountOf(PQgetvalue(r.get(), i, 1))});
    }
    return out;
}

std::vector<RankingRow> PostgresStore::Page(const Board& board, int atMost, std::uint64_t skip,
                                            std::size_t limit) {
    Lease c = Acquire();
    const Result r = OnBoard(c.get(), kPage, board,
                             {std::to_string(atMost), std::to_string(skip), std::to_string(limit)});
    std::vector<RankingRow> out;
    ReadRows(r, out);
    return out;
}

std::optional<Standing> PostgresStore::Around(const Board& board, std::string_view id,
                                              std::size_t each) {
    Lease c = Acquire();
    const Result r = OnBoard(c.get(), kAround, board, {std::string(id), std::to_string(each)});
    Standing standing;
    bool known = false;
    // Rank order: higher scores first, ties by when they were reached.
    std::vector<std::pair<std::pair<int, std::int64_t>, RankingRow>> above, below;
    for (int i = 0; i < PQntuples(r.get()); ++i) {
        const std::string_view part = PQgetvalue(r.get(), i, 0);
        if (part == "3") {
            known = CountOf(PQgetvalue(r.get(), i, 4)) > 0;
            continue;
        }
        RankingRow row{PQgetvalue(r.get(), i, 1), PQgetvalue(r.get(), i, 2), board.chainAndN,
                       ScoreOf(PQgetvalue(r.get(), i, 3)),
                       std::string_view(PQgetvalue(r.get(), i, 6)) == "1"};
        if (part == "0") {
            standing.ranked = true;
            standing.own = std::move(row);
            standing.tiesAhead = CountOf(PQgetvalue(r.get(), i, 4));
        } else {
            const auto reached = platform::ParseInt(PQgetvalue(r.get(), i, 5),
                                                    platform::IntRange::Of<std::int64_t>());
            if (!reached) {
                throw StoreError("postgresql: around: a row without a whole number reached");
            }
            const std::pair<int, std::int64_t> key{-row.score, *reached};
            (part == "1" ? above : below).push_back({key, std::move(row)});
        }
    }
    if (!known) {
        return std::nullopt;
    }
    for (auto* side : {&above, &below}) {
        std::sort(side->begin(), side->end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
    }
    for (auto& [key, row] : above) {
        standing.above.push_back(std::move(row));
    }
    for (auto& [key, row] : below) {
        standing.below.push_back(std::move(row));
    }
    return standing;
}

std::uint64_t PostgresStore::WriteStamp() {
    Lease c = Acquire();
    const Result r = Exec(c.get(), "write_stamp", {});
    return PQntuples(r.get()) == 1 ? CountOf(PQgetvalue(r.get(), 0, 0)) : 0;
}

} // namespace tileback::server
