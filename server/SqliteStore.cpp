// SPDX-License-Identifier: MIT
#include "server/SqliteStore.h"

#include "server/StoreError.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <map>
#include <mutex>
#include <utility>

namespace tileback::server {

namespace {

// Run at each start, so it has to leave existing data alone. version counts changes to the visible
// ranking; reached numbers the records in the order they were made, and the lower number wins
// between equal scores. The index follows the order in which the ranking is read.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS meta (
    key TEXT PRIMARY KEY,
    value INTEGER NOT NULL
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS players (
    id TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    created INTEGER NOT NULL
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS bests (
    player_id TEXT NOT NULL REFERENCES players (id),
    chain_n TEXT NOT NULL,
    score INTEGER NOT NULL,
    reached INTEGER NOT NULL,
    PRIMARY KEY (player_id, chain_n)
) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS bests_order ON bests (score DESC, reached);
INSERT OR IGNORE INTO meta (key, value) VALUES ('schema', 1), ('version', 0),
    ('reached', (SELECT coalesce(max(reached), 0) FROM bests));
)sql";

// Each step from one version of the file's tables to the next, run in the
// transaction that opens the file; a new file gets the first version's
// tables and then every step, so that new and migrated files are alike.
// Version 2: an index of each player's scores, so that a rename learns at
// once whether the player has a row shown. Version 3: whether the server
// replayed a row's round (verified) and whether review must look at it first
// (flagged); rows kept before count as neither replayed nor flagged, and an
// index of the replayed, unflagged rows in ranking order serves the ranking
// that hides the others, one of the flagged rows serves review. Version 4:
// the record of each replayed best under the handle its row shows (in a
// table with rowids, whose leaves hold a record of a few KiB whole where an
// index's would spill it onto a page of its own), and the round ids used
// (until they expire).
// Version 5: each setting's bests in rank order, and the bests of each week
// (Monday 00:00 UTC on) beside the all-time ones, with the same marks;
// bests kept before it count in the all-time ranking only.
constexpr std::array<const char*, 4> kMigrations{
    R"sql(CREATE INDEX IF NOT EXISTS bests_player ON bests (player_id, score))sql",
    R"sql(
ALTER TABLE bests ADD COLUMN verified INTEGER NOT NULL DEFAULT 0;
ALTER TABLE bests ADD COLUMN flagged INTEGER NOT NULL DEFAULT 0;
CREATE INDEX IF NOT EXISTS bests_verified ON bests (score DESC, reached)
    WHERE verified = 1 AND flagged = 0;
CREATE INDEX IF NOT EXISTS bests_flagged ON bests (player_id) WHERE flagged = 1;
)sql",
    R"sql(
CREATE TABLE IF NOT EXISTS round_records (
    player_id TEXT NOT NULL,
    chain_n TEXT NOT NULL,
    public_id TEXT NOT NULL,
    record BLOB NOT NULL,
    PRIMARY KEY (player_id, chain_n)
);
CREATE INDEX IF NOT EXISTS round_records_public ON round_records (public_id, chain_n);
CREATE TABLE IF NOT EXISTS used_rounds (
    round_id TEXT PRIMARY KEY,
    issued INTEGER NOT NULL
) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS used_rounds_issued ON used_rounds (issued);
)sql",
    R"sql(
CREATE INDEX IF NOT EXISTS bests_setting ON bests (chain_n, score DESC, reached, verified, flagged);
CREATE TABLE IF NOT EXISTS week_bests (
    week INTEGER NOT NULL,
    chain_n TEXT NOT NULL,
    player_id TEXT NOT NULL REFERENCES players (id),
    score INTEGER NOT NULL,
    reached INTEGER NOT NULL,
    verified INTEGER NOT NULL DEFAULT 0,
    flagged INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (week, chain_n, player_id)
) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS week_bests_order ON week_bests (week, chain_n, score DESC, reached, verified, flagged);
)sql",
};
constexpr std::int64_t kSchemaVersion = 1 + static_cast<std::int64_t>(kMigrations.size());

// Pages of log after which a checkpoint is asked for (SQLite's own default).
constexpr int kCheckpointPages = 1000;

[[noreturn]] void Fail(sqlite3* db, const std::string& what) {
    throw StoreError("sqlite: " + what + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

// One prepared statement; reset after each use so that no read stays open.
class Statement {
public:
    Statement() = default;
    Statement(sqlite3* db, const char* sql) : db_(db) {
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) !=
            SQLITE_OK) {
            Fail(db, "prepare");
        }
    }
    Statement(Statement&& other) noexcept
        : db_(std::exchange(other.db_, nullptr)), stmt_(std::exchange(other.stmt_, nullptr)) {}
    // Swaps, so the statement held before is finalized when `other` is destroyed. ~Connection
    // relies on this when it assigns an empty Statement().
    Statement& operator=(Statement&& other) noexcept {
        std::swap(db_, other.db_);
        std::swap(stmt_, other.stmt_);
        return *this;
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { sqlite3_finalize(stmt_); }

    Statement& Bind(int index, std::string_view text) {
        if (sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()),
                              SQLITE_TRANSIENT) != SQLITE_OK) {
            Fail(db_, "bind");
        }
        return *this;
    }
    Statement& BindBlob(int index, std::string_view bytes) {
        if (sqlite3_bind_blob(stmt_, index, bytes.data(), static_cast<int>(bytes.size()),
                              SQLITE_TRANSIENT) != SQLITE_OK) {
            Fail(db_, "bind");
        }
        return *this;
    }
    Statement& Bind(int index, std::int64_t value) {
        if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) {
            Fail(db_, "bind");
        }
        return *this;
    }
    // True while there is a row.
    bool Step() {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) {
            return true;
        }
        if (rc == SQLITE_DONE) {
            return false;
        }
        sqlite3_reset(stmt_);
        Fail(db_, "step");
    }
    // The largest parameter index the statement names.
    int Parameters() const { return sqlite3_bind_parameter_count(stmt_); }
    std::int64_t Int(int column) const { return sqlite3_column_int64(stmt_, column); }
    std::string Text(int column) const {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        const int size = sqlite3_column_bytes(stmt_, column);
        return text ? std::string(text, static_cast<std::size_t>(size)) : std::string();
    }
    std::string Blob(int column) const {
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
        const int size = sqlite3_column_bytes(stmt_, column);
        return bytes ? std::string(bytes, static_cast<std::size_t>(size)) : std::string();
    }
    void Reset() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
};

// Resets a statement when the scope that uses it ends, whatever way.
class Use {
public:
    explicit Use(Statement& s) : s_(s) {}
    ~Use() { s_.Reset(); }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;
    Statement* operator->() { return &s_; }

private:
    Statement& s_;
};

void Execute(sqlite3* db, const char* sql, const char* what) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string text = message ? message : sqlite3_errmsg(db);
        sqlite3_free(message);
        throw StoreError(std::string("sqlite: ") + what + ": " + text);
    }
}

} // namespace

struct SqliteStore::Connection {
    sqlite3* db = nullptr;
    Statement begin, beginImmediate, commit, rollback;
    Statement version, playerExists, edge, upsert, reached, bump, addPlayer, rename, playerReaches,
        ranking, ownHidden, useRound, keepRecord, dropRecord, readRecord, forgetRounds, ownAbove,
        ownReaches, previous;
    // Statements prepared at their first use, by their text.
    std::map<const char*, Statement> prepared;

    Statement& Prepared(const char* sql) {
        auto it = prepared.find(sql);
        if (it == prepared.end()) {
            it = prepared.emplace(sql, Statement(db, sql)).first;
        }
        return it->second;
    }

    explicit Connection(const std::filesystem::path& file) {
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
        if (sqlite3_open_v2(file.c_str(), &db, flags, nullptr) != SQLITE_OK) {
            const std::string reason = db ? sqlite3_errmsg(db) : "out of memory";
            sqlite3_close_v2(db);
            db = nullptr;
            throw StoreError("sqlite: cannot open " + file.string() + ": " + reason);
        }
        try {
            sqlite3_busy_timeout(db, 5000);
            sqlite3_extended_result_codes(db, 1);
            Statement journal(db, "PRAGMA journal_mode = WAL");
            if (!journal.Step() || journal.Text(0) != "wal") {
                throw StoreError("sqlite: " + file.string() + " cannot be used in WAL mode");
            }
            journal.Reset();
            Execute(db, "PRAGMA synchronous = NORMAL; PRAGMA foreign_keys = ON;", "settings");
        } catch (...) {
            // A constructor that throws gets no destructor call, so the handle is closed by hand;
            // journal is already finalized by then.
            sqlite3_close_v2(db);
            db = nullptr;
            throw;
        }
    }

    // `visible`: the condition on a row of bests ("b") that the public sees it.
    void Prepare(const std::string& visible) {
        begin = Statement(db, "BEGIN");
        beginImmediate = Statement(db, "BEGIN IMMEDIATE");
        commit = Statement(db, "COMMIT");
        rollback = Statement(db, "ROLLBACK");
        version = Statement(db, "SELECT value FROM meta WHERE key = 'version'");
        playerExists = Statement(db, "SELECT 1 FROM players WHERE id = ?1");
        // The score of the last row shown; nothing while fewer rows are shown.
        edge = Statement(db, ("SELECT score FROM bests AS b WHERE " + visible +
                              " ORDER BY score DESC, reached LIMIT 1 OFFSET ?1")
                                 .c_str());
        // A replayed round beats one that was not; then the higher score.
        upsert = Statement(db, R"sql(
            INSERT INTO bests (player_id, chain_n, score, reached, verified, flagged)
            VALUES (?1, ?2, ?3, (SELECT value + 1 FROM meta WHERE key = 'reached'), ?4, ?5)
            ON CONFLICT (player_id, chain_n) DO UPDATE
                SET score = excluded.score, reached = excluded.reached,
                    verified = excluded.verified, flagged = excluded.flagged
                WHERE excluded.verified > bests.verified
                   OR (excluded.verified = bests.verified AND excluded.score > bests.score))sql");
        useRound =
            Statement(db, "INSERT OR IGNORE INTO used_rounds (round_id, issued) VALUES (?1, ?2)");
        keepRecord = Statement(db, R"sql(
            INSERT INTO round_records (player_id, chain_n, public_id, record)
            VALUES (?1, ?2, ?3, ?4)
            ON CONFLICT (player_id, chain_n) DO UPDATE
                SET public_id = excluded.public_id, record = excluded.record)sql");
        dropRecord =
            Statement(db, "DELETE FROM round_records WHERE player_id = ?1 AND chain_n = ?2");
        readRecord = Statement(db, R"sql(
            SELECT r.record FROM round_records AS r
            JOIN bests AS b ON b.player_id = r.player_id AND b.chain_n = r.chain_n
            WHERE r.public_id = ?1 AND r.chain_n = ?2 AND b.flagged = 0)sql");
        forgetRounds = Statement(db, "DELETE FROM used_rounds WHERE issued < ?1");
        reached = Statement(db, "UPDATE meta SET value = value + 1 WHERE key = 'reached'");
        bump = Statement(db,
                         "UPDATE meta SET value = value + 1 WHERE key = 'version' RETURNING value");
        // Reads the index bests_player.
        playerReaches = Statement(
            db, ("SELECT 1 FROM bests AS b WHERE player_id = ?1 AND score >= ?2 AND " + visible +
                 " LIMIT 1")
                    .c_str());
        addPlayer =
            Statement(db, "INSERT OR IGNORE INTO players (id, name, created) VALUES (?1, ?2, ?3)");
        rename = Statement(db, "UPDATE players SET name = ?2 WHERE id = ?1");
        ranking = Statement(db, ("SELECT b.player_id, p.name, b.chain_n, b.score, b.verified "
                                 "FROM bests AS b JOIN players AS p ON p.id = b.player_id "
                                 "WHERE " +
                                 visible + " ORDER BY b.score DESC, b.reached LIMIT ?1")
                                    .c_str());
        ownHidden = Statement(db, R"sql(
            SELECT b.player_id, p.name, b.chain_n, b.score, b.verified
            FROM bests AS b JOIN players AS p ON p.id = b.player_id
            WHERE b.player_id = ?1 AND b.verified = 0 AND b.flagged = 0
            ORDER BY b.score DESC, b.reached)sql");
        // Every player's rows of that kind above a score, through bests_order.
        ownAbove = Statement(db, R"sql(
            SELECT b.player_id, p.name, b.chain_n, b.score, b.verified
            FROM bests AS b JOIN players AS p ON p.id = b.player_id
            WHERE b.score > ?1 AND b.verified = 0 AND b.flagged = 0
            ORDER BY b.score DESC, b.reached LIMIT ?2)sql");
        ownReaches = Statement(db, "SELECT 1 FROM bests WHERE player_id = ?1 AND score > ?2 "
                                   "AND verified = 0 AND flagged = 0 LIMIT 1");
        previous = Statement(db, "SELECT score, verified, flagged FROM bests "
                                 "WHERE player_id = ?1 AND chain_n = ?2");
    }

    ~Connection() {
        // Statements first: a connection closes only once they are finalized.
        begin = Statement();
        beginImmediate = Statement();
        commit = Statement();
        rollback = Statement();
        version = Statement();
        playerExists = Statement();
        edge = Statement();
        upsert = Statement();
        reached = Statement();
        bump = Statement();
        addPlayer = Statement();
        rename = Statement();
        playerReaches = Statement();
        ranking = Statement();
        ownHidden = Statement();
        useRound = Statement();
        keepRecord = Statement();
        dropRecord = Statement();
        readRecord = Statement();
        forgetRounds = Statement();
        ownAbove = Statement();
        ownReaches = Statement();
        previous = Statement();
        prepared.clear();
        sqlite3_close_v2(db);
    }

    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
};

// A connection borrowed from the pool for one operation, given back at the end.
class SqliteStore::Lease {
public:
    Lease(SqliteStore& store, std::unique_ptr<Connection> c) : store_(store), c_(std::move(c)) {}
    Lease(Lease&&) = default;
    Lease& operator=(Lease&&) = delete;
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    ~Lease() {
        if (c_) {
            {
                std::lock_guard lock(store_.poolMutex_);
                store_.idle_.push_back(std::move(c_));
                --store_.leased_;
            }
            store_.readerFree_.notify_one();
        }
    }
    Connection* operator->() { return c_.get(); }
    Connection& operator*() { return *c_; }

private:
    SqliteStore& store_;
    std::unique_ptr<Connection> c_;
};

namespace {

// BEGIN ... COMMIT, rolled back when the scope ends without Commit().
class Transaction {
public:
    Transaction(Statement& begin, Statement& commit, Statement& rollback)
        : commit_(commit), rollback_(rollback) {
        Use use(begin);
        use->Step();
    }
    ~Transaction() {
        if (!done_) {
            Use use(rollback_);
            try {
                use->Step();
            } catch (const StoreError&) {
                // Nothing more can be done; SQLite rolls back on close anyway.
            }
        }
    }
    void Commit() {
        Use use(commit_);
        use->Step();
        // Set after the step, so a COMMIT that fails is still rolled back.
        done_ = true;
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

private:
    Statement& commit_;
    Statement& rollback_;
    bool done_ = false;
};

} // namespace

SqliteStore::SqliteStore(std::filesystem::path file, Unverified unverified)
    : RankingStore(unverified), file_(std::move(file)) {
    const auto folder = file_.parent_path();
    if (!folder.empty() && !std::filesystem::exists(folder)) {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (ec) {
            throw StoreError("sqlite: cannot make folder " + folder.string() + ": " + ec.message());
        }
        ::chmod(folder.c_str(), 0700);
    }
    // Player ids let their holder register and rename: the file (and the
    // -wal and -shm files SQLite makes with the same mode) is its owner's alone.
    if (const int fd = ::open(file_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600); fd >= 0) {
        ::close(fd);
    }
    writer_ = std::make_unique<Connection>(file_);
    Execute(writer_->db, "BEGIN IMMEDIATE", "schema");
    try {
        Execute(writer_->db, kSchema, "schema");
        std::int64_t version = 0;
        {
            Statement read(writer_->db, "SELECT value FROM meta WHERE key = 'schema'");
            version = read.Step() ? read.Int(0) : 0;
        }
        if (version > kSchemaVersion) {
            throw StoreError("sqlite: " + file_.string() + " has tables of version " +
                             std::to_string(version) + ", newer than this server's (" +
                             std::to_string(kSchemaVersion) + "): run a newer tileback-ranking");
        }
        for (std::int64_t v = std::max<std::int64_t>(version, 1); v < kSchemaVersion; ++v) {
            Execute(writer_->db, kMigrations[static_cast<std::size_t>(v - 1)], "migration");
        }
        Statement mark(writer_->db, "UPDATE meta SET value = ?1 WHERE key = 'schema'");
        mark.Bind(1, kSchemaVersion).Step();
        mark.Reset();
        Execute(writer_->db, "COMMIT", "schema");
    } catch (...) {
        sqlite3_exec(writer_->db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    CheckIntegrity();
    // The writer keeps the hot part of a large ranking in memory (64 MiB).
    Execute(writer_->db, "PRAGMA cache_size = -65536", "settings");
    writer_->Prepare(VisibleCondition());
    // Instead of checkpointing inside a commit, ask the checkpointer.
    sqlite3_wal_hook(
        writer_->db,
        [](void* self, sqlite3*, const char*, int pages) {
            if (pages >= kCheckpointPages) {
                auto* store = static_cast<SqliteStore*>(self);
                {
                    std::lock_guard lock(store->checkpointMutex_);
                    store->checkpointDue_ = true;
                }
                store->checkpointWake_.notify_one();
            }
            return SQLITE_OK;
        },
        this);
    Known(ChangeStamp());
    writerThread_ = std::thread([this] { Writes(); });
    checkpointer_ = std::thread([this] { Checkpoints(); });
}

// Writes already queued are still carried out, as the writer leaves only when its queue is empty.
// It is stopped first because its commits may wake the checkpointer.
SqliteStore::~SqliteStore() {
    {
        std::lock_guard lock(queueMutex_);
        writerClosing_ = true;
    }
    queueWake_.notify_one();
    writerThread_.join();
    {
        std::lock_guard lock(checkpointMutex_);
        closing_ = true;
    }
    checkpointWake_.notify_one();
    checkpointer_.join();
}

void SqliteStore::CheckIntegrity() {
    // Every page of every table and index is read once, so damage anywhere
    // in the file stops the start instead of failing requests later.
    Statement check(writer_->db, "PRAGMA quick_check(1)");
    const std::string verdict = check.Step() ? check.Text(0) : "no answer";
    check.Reset();
    if (verdict != "ok") {
        throw StoreError("sqlite: " + file_.string() + " is damaged (" + verdict +
                         "): restore it from a backup (tileback-ranking backup FILE makes one)");
    }
}

void SqliteStore::Backup(const std::filesystem::path& from, const std::filesystem::path& to) {
    const std::filesystem::path partial = to.string() + ".partial";
    sqlite3* source = nullptr;
    sqlite3* target = nullptr;
    const auto close = [&] {
        sqlite3_close_v2(source);
        sqlite3_close_v2(target);
    };
    const auto fail = [&](sqlite3* db, const std::string& what) {
        const std::string reason = db ? sqlite3_errmsg(db) : "out of memory";
        close();
        std::filesystem::remove(partial);
        throw StoreError("sqlite: backup: " + what + ": " + reason);
    };
    if (!std::filesystem::is_regular_file(from)) {
        throw StoreError("sqlite: backup: no database at " + from.string());
    }
    if (sqlite3_open_v2(from.c_str(), &source, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        fail(source, "cannot open " + from.string());
    }
    sqlite3_busy_timeout(source, 5000);
    // Made 0600 before SQLite writes a byte, like the database itself.
    std::filesystem::remove(partial);
    if (const int fd = ::open(partial.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        fd >= 0) {
        ::close(fd);
    } else {
        close();
        throw StoreError("sqlite: backup: cannot make " + partial.string());
    }
    if (sqlite3_open_v2(partial.c_str(), &target, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        fail(target, "cannot open " + partial.string());
    }
    sqlite3_backup* backup = sqlite3_backup_init(target, "main", source, "main");
    if (!backup) {
        fail(target, "cannot start");
    }
    // All pages in one step: a copy of one moment, taken under a read lock,
    // so writers of the WAL file go on meanwhile.
    int rc = SQLITE_OK;
    do {
        rc = sqlite3_backup_step(backup, -1);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            sqlite3_sleep(50);
        }
    } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) {
        fail(target, "copying");
    }
    close();
    std::error_code ec;
    std::filesystem::rename(partial, to, ec);
    if (ec) {
        std::filesystem::remove(partial);
        throw StoreError("sqlite: backup: cannot write " + to.string() + ": " + ec.message());
    }
}

// Blocks until the batch holding the write is committed, or rethrows the error that undid it. That
// wait is what lets a write capture the caller's locals by reference. A write must not call Submit
// itself: the writer thread would wait for its own work forever.
void SqliteStore::Submit(Write write) {
    std::future<void> done;
    {
        std::lock_guard lock(queueMutex_);
        queue_.push_back({std::move(write), {}});
        // Taken under the lock, for the writer may remove the entry as soon as the lock is
        // released.
        done = queue_.back().done.get_future();
    }
    queueWake_.notify_one();
    done.get();
}

void SqliteStore::Writes() {
    // Enough to amortise a commit, few enough that no write waits long.
    constexpr std::size_t kBatch = 256;
    std::vector<Queued> batch;
    while (true) {
        {
            std::unique_lock lock(queueMutex_);
            queueWake_.wait(lock, [&] { return !queue_.empty() || writerClosing_; });
            if (queue_.empty()) {
                return;
            }
            // 600 waiting writes make batches of 256, 256 and 88. The lock is let go before any
            // SQL runs, so more writes can gather during the commit.
            while (!queue_.empty() && batch.size() < kBatch) {
                batch.push_back(std::move(queue_.front()));
                queue_.pop_front();
            }
        }
        Connection& c = *writer_;
        std::uint64_t version = 0;
        try {
            // Immediate, because the writes read before they change anything: a transaction that
            // begins as a reader can be refused when it turns writer, if another process has
            // committed in between.
            Transaction txn(c.beginImmediate, c.commit, c.rollback);
            for (Queued& q : batch) {
                // A write returns its new version, or 0 when the visible rows stay the same;
                // results of 0, 8 and 9 publish 9.
                version = std::max(version, q.write(c));
            }
            txn.Commit();
            // After the commit, so that a rolled-back version is not published; before the
            // promises are set, so that a caller whose write has returned finds it in known_.
            Known(version);
            for (Queued& q : batch) {
                q.done.set_value();
            }
        } catch (...) {
            // The whole batch was rolled back: each of its writes failed.
            for (Queued& q : batch) {
                q.done.set_exception(std::current_exception());
            }
        }
        batch.clear();
    }
}

void SqliteStore::Checkpoints() {
    std::unique_ptr<Connection> c;
    std::unique_lock lock(checkpointMutex_);
    while (true) {
        // Also now and then while writes are few, so the log stays short.
        checkpointWake_.wait_for(lock, std::chrono::seconds(1),
                                 [&] { return checkpointDue_ || closing_; });
        if (closing_) {
            return;
        }
        // Cleared before the work, so a request made during the checkpoint brings another round.
        // The lock is then released because the writer's hook takes it during a commit.
        checkpointDue_ = false;
        lock.unlock();
        try {
            if (!c) {
                c = std::make_unique<Connection>(file_);
            }
            // PASSIVE: copies what no reader still needs, never waits for anyone.
            sqlite3_wal_checkpoint_v2(c->db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        } catch (const StoreError&) {
            // Try again next time; the log only grows meanwhile.
        }
        lock.lock();
    }
}

SqliteStore::Lease SqliteStore::Acquire() {
    {
        std::unique_lock lock(poolMutex_);
        readerFree_.wait(lock, [&] { return leased_ < kReaders; });
        ++leased_;
        if (!idle_.empty()) {
            auto c = std::move(idle_.back());
            idle_.pop_back();
            return Lease(*this, std::move(c));
        }
    }
    try {
        auto c = std::make_unique<Connection>(file_);
        c->Prepare(VisibleCondition());
        return Lease(*this, std::move(c));
    } catch (...) {
        {
            std::lock_guard lock(poolMutex_);
            --leased_;
        }
        readerFree_.notify_one();
        throw;
    }
}

void SqliteStore::Known(std::uint64_t version) {
    std::uint64_t seen = known_.load();
    // A failed exchange reloads seen. If another thread stores 10 while this one raises 7 to 9,
    // the loop ends with 10 kept, so the stamp does not go back.
    while (seen < version && !known_.compare_exchange_weak(seen, version)) {
    }
}

namespace {

// The score of the last row shown, or nothing while fewer rows are kept.
std::optional<std::int64_t> Edge(Statement& edge) {
    Use use(edge);
    if (use->Bind(1, static_cast<std::int64_t>(RankingStore::kRows - 1)).Step()) {
        return use->Int(0);
    }
    return std::nullopt;
}

// Keeps `score` as the player's best of the week when it beats the one
// kept; whether it did. Defined with the reads of the boards, below.
bool KeepWeekBest(SqliteStore::Connection& c, std::int64_t week, std::string_view chainAndN,
                  std::string_view id, int score, const RoundCheck& check);

std::uint64_t Bump(Statement& bump) {
    Use use(bump);
    // SQLite makes the change before it hands back the first RETURNING row, so one step is enough.
    return use->Step() ? static_cast<std::uint64_t>(use->Int(0)) : 0;
}

} // namespace

bool SqliteStore::AddPlayer(const PlayerRecord& player) {
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    bool added = false;
    Submit([&](Connection& c) -> std::uint64_t {
        Use use(c.addPlayer);
        use->Bind(1, player.id).Bind(2, player.name).Bind(3, static_cast<std::int64_t>(now)).Step();
        // An id that exists is skipped, which leaves the count at 0 and the old name in place. The
        // write returns 0 because a player just added has no scores to show.
        added = sqlite3_changes(c.db) == 1;
        return 0;
    });
    return added;
}

bool SqliteStore::PlayerExists(std::string_view id) {
    Lease c = Acquire();
    Use use(c->playerExists);
    return use->Bind(1, id).Step();
}

Registration SqliteStore::RegisterIfNewRecord(std::string_view id, std::string_view chainAndN,
                                              int score, const RoundCheck& check) {
    Registration result = Registration::UnknownPlayer;
    // A row the public does not see changes nothing of what it sees, but
    // its own player may see it; a flagged one may take the place of a row
    // either saw.
    const bool hides = UnverifiedRule() != Unverified::Accept;
    const bool shown = !check.flagged && (check.verified || !hides);
    // A replayed round takes the place of a best that was not, which its
    // player alone may have seen.
    const bool replaces = hides && check.verified && !check.flagged;
    const std::int64_t week = WeekStart(Now());
    Submit([&](Connection& c) -> std::uint64_t {
        {
            Use use(c.playerExists);
            if (!use->Bind(1, id).Step()) {
                return 0;
            }
        }
        if (!check.roundId.empty()) {
            Use use(c.useRound);
            use->Bind(1, check.roundId).Bind(2, check.issuedMs).Step();
            if (sqlite3_changes(c.db) != 1) {
                result = Registration::UsedRound;
                return 0;
            }
        }
        // Read before the row is written, which may move it.
        std::optional<std::int64_t> edge;
        if (shown) {
            edge = Edge(c.edge);
        }
        // Whether the best replaced was one its player alone saw, above the edge.
        bool replacesOwn = false;
        if (replaces) {
            Use use(c.previous);
            if (use->Bind(1, id).Bind(2, chainAndN).Step()) {
                replacesOwn = use->Int(1) == 0 && use->Int(2) == 0 &&
                              (!edge || use->Int(0) > *edge);
            }
        }
        {
            Use use(c.upsert);
            use->Bind(1, id)
                .Bind(2, chainAndN)
                .Bind(3, static_cast<std::int64_t>(score))
                .Bind(4, std::int64_t{check.verified ? 1 : 0})
                .Bind(5, std::int64_t{check.flagged ? 1 : 0})
                .Step();
            result =
                sqlite3_changes(c.db) == 1 ? Registration::NewRecord : Registration::NotNewRecord;
        }
        const bool weekly = KeepWeekBest(c, week, chainAndN, id, score, check);
        if (result != Registration::NewRecord && !weekly) {
            return 0;
        }
        {
            Use use(c.reached);
            use->Step();
        }
        if (result != Registration::NewRecord) {
            return 0;
        }
        if (!check.record.empty()) {
            Use use(c.keepRecord);
            use->Bind(1, id).Bind(2, chainAndN).Bind(3, check.publicId).BindBlob(4, check.record);
            use->Step();
        } else {
            Use use(c.dropRecord);
            use->Bind(1, id).Bind(2, chainAndN).Step();
        }
        if (check.flagged || replacesOwn) {
            return Bump(c.bump);
        }
        if (!shown) {
            // Only its player sees it, where the public's last row lets it
            // (which this write did not move): read only for a new best.
            edge = Edge(c.edge);
        }
        return !edge || score > *edge ? Bump(c.bump) : 0;
    });
    return result;
}

std::optional<std::string> SqliteStore::RoundRecord(std::string_view publicId,
                                                    std::string_view chainAndN) {
    Lease c = Acquire();
    Use use(c->readRecord);
    if (use->Bind(1, publicId).Bind(2, chainAndN).Step()) {
        return use->Blob(0);
    }
    return std::nullopt;
}

void SqliteStore::ForgetRoundsBefore(std::int64_t issuedMs) {
    Submit([&](Connection& c) -> std::uint64_t {
        Use use(c.forgetRounds);
        use->Bind(1, issuedMs).Step();
        return 0;
    });
}

std::optional<PlayerRecord> SqliteStore::Rename(std::string_view id, std::string_view name) {
    bool renamed = false;
    Submit([&](Connection& c) -> std::uint64_t {
        {
            Use use(c.rename);
            use->Bind(1, id).Bind(2, name).Step();
            renamed = sqlite3_changes(c.db) == 1;
        }
        if (!renamed) {
            return 0;
        }
        const auto edge = Edge(c.edge);
        bool shown = !edge;
        if (edge) {
            Use use(c.playerReaches);
            shown = use->Bind(1, id).Bind(2, *edge).Step();
        }
        if (!shown && UnverifiedRule() != Unverified::Accept) {
            // A row of theirs that they alone see, where they would see it.
            Use use(c.ownReaches);
            shown = use->Bind(1, id).Bind(2, *edge).Step();
        }
        return shown ? Bump(c.bump) : 0;
    });
    if (!renamed) {
        return std::nullopt;
    }
    return PlayerRecord{std::string(id), std::string(name)};
}

namespace {

std::vector<RankingRow> Rows(Statement& statement) {
    std::vector<RankingRow> rows;
    while (statement.Step()) {
        rows.push_back({statement.Text(0), statement.Text(1), statement.Text(2),
                        static_cast<int>(statement.Int(3)), statement.Int(4) != 0});
    }
    return rows;
}

} // namespace

RankingSnapshot SqliteStore::Ranking() {
    Lease c = Acquire();
    RankingSnapshot snapshot;
    // One read transaction, so the stamp and the rows agree.
    Transaction txn(c->begin, c->commit, c->rollback);
    {
        Use use(c->version);
        if (use->Step()) {
            snapshot.stamp = static_cast<std::uint64_t>(use->Int(0));
        }
    }
    {
        Use use(c->ranking);
        use->Bind(1, static_cast<std::int64_t>(kRows));
        snapshot.rows = Rows(c->ranking);
    }
    if (UnverifiedRule() != Unverified::Accept) {
        const std::int64_t edge = snapshot.rows.size() < kRows ? -1 : snapshot.rows.back().score;
        Use use(c->ownAbove);
        use->Bind(1, edge).Bind(2, static_cast<std::int64_t>(kOwnRows + 1));
        snapshot.own = Rows(c->ownAbove);
        if (snapshot.own.size() > kOwnRows) {
            snapshot.own.clear();
            snapshot.ownWhole = false;
        }
    }
    txn.Commit();
    Known(snapshot.stamp);
    return snapshot;
}

std::vector<RankingRow> SqliteStore::OwnHiddenRows(std::string_view id) {
    if (UnverifiedRule() == Unverified::Accept) {
        return {};
    }
    Lease c = Acquire();
    Use use(c->ownHidden);
    use->Bind(1, id);
    return Rows(c->ownHidden);
}

std::vector<RankingRow> SqliteStore::FlaggedRows() {
    Lease c = Acquire();
    Statement flagged(c->db, R"sql(
        SELECT b.player_id, p.name, b.chain_n, b.score, b.verified
        FROM bests AS b JOIN players AS p ON p.id = b.player_id
        WHERE b.flagged = 1 ORDER BY b.score DESC, b.reached)sql");
    return Rows(flagged);
}

bool SqliteStore::Approve(std::string_view id, std::string_view chainAndN) {
    bool changed = false;
    Submit([&](Connection& c) -> std::uint64_t {
        Statement approve(c.db, "UPDATE bests SET flagged = 0 "
                                "WHERE player_id = ?1 AND chain_n = ?2 AND flagged = 1");
        approve.Bind(1, id).Bind(2, chainAndN).Step();
        changed = sqlite3_changes(c.db) == 1;
        Statement weeks(c.db, "UPDATE week_bests SET flagged = 0 "
                              "WHERE player_id = ?1 AND chain_n = ?2 AND flagged = 1");
        weeks.Bind(1, id).Bind(2, chainAndN).Step();
        return changed ? Bump(c.bump) : 0;
    });
    return changed;
}

bool SqliteStore::Remove(std::string_view id, std::string_view chainAndN) {
    bool changed = false;
    Submit([&](Connection& c) -> std::uint64_t {
        Statement remove(c.db, "DELETE FROM bests WHERE player_id = ?1 AND chain_n = ?2");
        remove.Bind(1, id).Bind(2, chainAndN).Step();
        changed = sqlite3_changes(c.db) == 1;
        Statement weeks(c.db, "DELETE FROM week_bests WHERE player_id = ?1 AND chain_n = ?2");
        weeks.Bind(1, id).Bind(2, chainAndN).Step();
        // The removed best's record goes with it: nothing would serve it.
        Use drop(c.dropRecord);
        drop->Bind(1, id).Bind(2, chainAndN).Step();
        return changed ? Bump(c.bump) : 0;
    });
    return changed;
}

std::optional<std::string>
SqliteStore::FindPlayer(const std::function<bool(const std::string&)>& visit) {
    Lease c = Acquire();
    Statement players(c->db, "SELECT id FROM players");
    while (players.Step()) {
        std::string id = players.Text(0);
        if (visit(id)) {
            return id;
        }
    }
    return std::nullopt;
}

namespace {

std::int64_t NowMicros() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

void SqliteStore::Ping() {
    Lease c = Acquire();
    Use use(c->version);
    if (!use->Step()) {
        throw StoreError("sqlite: " + file_.string() + " has lost its tables");
    }
}

std::optional<std::uint64_t> SqliteStore::KnownStamp() {
    // Read within the last millisecond, or being read now by another request:
    // known as well as ChangeStamp() would know it. Else this caller is the
    // one to read it (through ChangeStamp()).
    bool reading = false;
    if (NowMicros() - lastRead_.load() < 1000 || !stampWanted_.compare_exchange_strong(reading, true)) {
        return known_.load();
    }
    return std::nullopt;
}

std::uint64_t SqliteStore::ChangeStamp() {
    // Whatever way this ends, the stamp may be asked for again.
    struct Done {
        std::atomic<bool>& wanted;
        ~Done() { wanted = false; }
    } done{stampWanted_};
    const std::int64_t now = NowMicros();
    // Other processes' writes are looked for at most once a millisecond, by
    // one thread at a time; this process's own are known at once.
    if (now - lastRead_.load() < 1000 || !readMutex_.try_lock()) {
        return known_.load();
    }
    std::lock_guard lock(readMutex_, std::adopt_lock);
    Lease c = Acquire();
    {
        Use use(c->version);
        if (use->Step()) {
            Known(static_cast<std::uint64_t>(use->Int(0)));
        }
    }
    lastRead_ = now;
    return known_.load();
}

// The boards: each setting's all-time bests (bests) and weekly bests
// (week_bests), read through the indexes bests_setting and week_bests_order,
// so that a player's neighbours are a few steps into an index wherever the
// player stands.

namespace {

// A week's best is chosen as an all-time one is: a replayed round before
// one that was not, then the higher score.
constexpr const char* kWeekUpsert = R"sql(
    INSERT INTO week_bests (week, chain_n, player_id, score, reached, verified, flagged)
    VALUES (?1, ?2, ?3, ?4, (SELECT value + 1 FROM meta WHERE key = 'reached'), ?5, ?6)
    ON CONFLICT (week, chain_n, player_id) DO UPDATE
        SET score = excluded.score, reached = excluded.reached,
            verified = excluded.verified, flagged = excluded.flagged
        WHERE excluded.verified > week_bests.verified
           OR (excluded.verified = week_bests.verified AND excluded.score > week_bests.score))sql";

constexpr const char* kWriteStamp = "SELECT value FROM meta WHERE key = 'reached'";

enum class BoardQuery { Distribution, Page, Own, TiesAhead, TiesAbove, Above, TiesBelow, Below };
constexpr std::size_t kBoardQueries = 8;

// The text of a query on all-time bests (`week` false) or weekly ones, of
// the rows the public sees (`visible`, RankingStore::VisibleCondition). ?1
// is the setting, ?9 the week; the others are the query's own.
const char* BoardSql(BoardQuery query, bool week, const std::string& visible) {
    using Texts = std::array<std::array<std::string, kBoardQueries>, 2>;
    // One set of texts for each rule of what the public sees; a node of the
    // map never moves, so the texts handed out stay put.
    static std::mutex mutex;
    static std::map<std::string, Texts> made;
    std::lock_guard lock(mutex);
    auto found = made.find(visible);
    if (found == made.end()) {
        Texts out;
        for (int w = 0; w < 2; ++w) {
            const std::string from = w ? " FROM week_bests AS b " : " FROM bests AS b ";
            const std::string board = (w ? " b.week = ?9 AND b.chain_n = ?1 " : " b.chain_n = ?1 ") +
                                      std::string("AND ") + visible + " ";
            const std::string rows = "SELECT b.player_id, p.name, b.chain_n, b.score, b.verified" + from +
                                     "JOIN players AS p ON p.id = b.player_id WHERE" + board;
            auto& t = out[static_cast<std::size_t>(w)];
            t[0] = "SELECT b.score, count(*)" + from + "WHERE" + board +
                   "GROUP BY b.score ORDER BY b.score";
            t[1] = rows + "AND b.score <= ?2 ORDER BY b.score DESC, b.reached LIMIT ?4 OFFSET ?3";
            t[2] = "SELECT b.score, b.reached, p.name, b.verified" + from +
                   "JOIN players AS p ON p.id = b.player_id WHERE" + board + "AND b.player_id = ?2";
            t[3] = "SELECT count(*)" + from + "WHERE" + board + "AND b.score = ?2 AND b.reached < ?3";
            t[4] = rows + "AND b.score = ?2 AND b.reached < ?3 ORDER BY b.reached DESC LIMIT ?4";
            t[5] = rows + "AND b.score > ?2 ORDER BY b.score, b.reached DESC LIMIT ?4";
            t[6] = rows + "AND b.score = ?2 AND b.reached > ?3 ORDER BY b.reached LIMIT ?4";
            t[7] = rows + "AND b.score < ?2 ORDER BY b.score DESC, b.reached LIMIT ?4";
        }
        found = made.emplace(visible, std::move(out)).first;
    }
    return found->second[week ? 1 : 0][static_cast<std::size_t>(query)].c_str();
}

// The statement of `query` on `board`, its setting and week bound.
Statement& OnBoard(SqliteStore::Connection& c, BoardQuery query, const Board& board,
                   const std::string& visible) {
    Statement& s = c.Prepared(BoardSql(query, board.weekStart != 0, visible));
    s.Bind(1, board.chainAndN);
    if (board.weekStart != 0) {
        s.Bind(9, board.weekStart);
    }
    return s;
}

// Appends the rows a board query answers.
void ReadRows(Statement& s, std::vector<RankingRow>& out) {
    Use use(s);
    while (use->Step()) {
        out.push_back({use->Text(0), use->Text(1), use->Text(2), static_cast<int>(use->Int(3)),
                       use->Int(4) != 0});
    }
}

} // namespace

namespace {

bool KeepWeekBest(SqliteStore::Connection& c, std::int64_t week, std::string_view chainAndN,
                  std::string_view id, int score, const RoundCheck& check) {
    Use use(c.Prepared(kWeekUpsert));
    use->Bind(1, week)
        .Bind(2, chainAndN)
        .Bind(3, id)
        .Bind(4, static_cast<std::int64_t>(score))
        .Bind(5, std::int64_t{check.verified ? 1 : 0})
        .Bind(6, std::int64_t{check.flagged ? 1 : 0})
        .Step();
    return sqlite3_changes(c.db) == 1;
}

} // namespace

std::vector<ScoreCount> SqliteStore::Distribution(const Board& board) {
    Lease c = Acquire();
    std::vector<ScoreCount> out;
    Use use(OnBoard(*c, BoardQuery::Distribution, board, VisibleCondition()));
    while (use->Step()) {
        out.push_back({static_cast<int>(use->Int(0)), static_cast<std::uint64_t>(use->Int(1))});
    }
    return out;
}

std::vector<RankingRow> SqliteStore::Page(const Board& board, int atMost, std::uint64_t skip,
                                          std::size_t limit) {
    Lease c = Acquire();
    std::vector<RankingRow> out;
    Statement& s = OnBoard(*c, BoardQuery::Page, board, VisibleCondition());
    s.Bind(2, static_cast<std::int64_t>(atMost))
        .Bind(3, static_cast<std::int64_t>(skip))
        .Bind(4, static_cast<std::int64_t>(limit));
    ReadRows(s, out);
    return out;
}

std::optional<Standing> SqliteStore::Around(const Board& board, std::string_view id,
                                            std::size_t each) {
    Lease lease = Acquire();
    Connection& c = *lease;
    // One read transaction: the row and its neighbours of one moment.
    Transaction txn(c.begin, c.commit, c.rollback);
    {
        Use use(c.playerExists);
        if (!use->Bind(1, id).Step()) {
            return std::nullopt;
        }
    }
    Standing standing;
    std::int64_t reached = 0;
    const std::string visible = VisibleCondition();
    {
        Use use(OnBoard(c, BoardQuery::Own, board, VisibleCondition()).Bind(2, id));
        if (!use->Step()) {
            txn.Commit();
            return standing;
        }
        standing.ranked = true;
        standing.own = {std::string(id), use->Text(2), board.chainAndN, static_cast<int>(use->Int(0)),
                        use->Int(3) != 0};
        reached = use->Int(1);
    }
    // The row's score, when it was reached and how many rows to read, as
    // far as the query names them.
    const auto bind = [&](BoardQuery q) -> Statement& {
        Statement& s = OnBoard(c, q, board, visible);
        const std::int64_t values[] = {static_cast<std::int64_t>(standing.own.score), reached,
                                       static_cast<std::int64_t>(each)};
        for (int i = 2; i <= 4; ++i) {
            if (i <= s.Parameters()) {
                s.Bind(i, values[i - 2]);
            }
        }
        return s;
    };
    {
        Use use(bind(BoardQuery::TiesAhead));
        standing.tiesAhead = use->Step() ? static_cast<std::uint64_t>(use->Int(0)) : 0;
    }
    // Nearest first, then turned into rank order.
    std::vector<RankingRow> above;
    ReadRows(bind(BoardQuery::TiesAbove), above);
    if (above.size() < each) {
        std::vector<RankingRow> higher;
        ReadRows(bind(BoardQuery::Above), higher);
        higher.resize(std::min(higher.size(), each - above.size()));
        above.insert(above.end(), higher.begin(), higher.end());
    }
    standing.above.assign(above.rbegin(), above.rend());
    ReadRows(bind(BoardQuery::TiesBelow), standing.below);
    if (standing.below.size() < each) {
        std::vector<RankingRow> lower;
        ReadRows(bind(BoardQuery::Below), lower);
        lower.resize(std::min(lower.size(), each - standing.below.size()));
        standing.below.insert(standing.below.end(), lower.begin(), lower.end());
    }
    txn.Commit();
    return standing;
}

std::uint64_t SqliteStore::WriteStamp() {
    Lease c = Acquire();
    Use use(c->Prepared(kWriteStamp));
    return use->Step() ? static_cast<std::uint64_t>(use->Int(0)) : 0;
}

} // namespace tileback::server
