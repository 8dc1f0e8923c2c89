// The version of the tables a store opens, on both stores: the first
// version's tables are brought up to this one with their rows, tables of a
// newer version stop the start, and a damaged SQLite file is found at once.

#include "StoreFixture.h"

#include "server/SqliteStore.h"
#include "server/StoreError.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <fstream>

namespace tileback::server::test {
namespace {

// Runs SQL on the data of `place` straight through the database's own
// library, answering the first column of the first row ("" for none).
std::string Sql(const StorePlace& place, StoreKind kind, const std::string& sql) {
    // Each call opens a connection of its own and closes it, so it sees what is committed on disk
    // or in the server, not what a store holds in memory.
    std::string first;
    if (kind == StoreKind::Sqlite) {
        sqlite3* db = nullptr;
        sqlite3_open(place.Db().c_str(), &db);
        char* error = nullptr;
        sqlite3_exec(
            db, sql.c_str(),
            [](void* out, int, char** values, char**) {
                // SQLite calls this once a row. The first text that is not empty is kept and later
                // rows pass by; a NULL comes as a null pointer, so it is tested before the copy.
                auto& text = *static_cast<std::string*>(out);
                if (text.empty() && values[0]) {
                    text = values[0];
                }
                // Anything but 0 would make sqlite3_exec stop and report an abort, failing the
                // check below.
                return 0;
            },
            &first, &error);
        EXPECT_EQ(error, nullptr) << error << ": " << sql;
        sqlite3_free(error);
        sqlite3_close(db);
        return first;
    }
    PGconn* c = PQconnectdb(place.Db().c_str());
    // PQexec takes a whole script and answers with the last statement's result alone, so a script
    // ending in INSERT gives PGRES_COMMAND_OK and leaves the answer empty.
    PGresult* r = PQexec(c, sql.c_str());
    const auto status = PQresultStatus(r);
    EXPECT_TRUE(status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK)
        << PQresultErrorMessage(r) << ": " << sql;
    if (status == PGRES_TUPLES_OK && PQntuples(r) > 0) {
        // The value belongs to the result, so it is copied into the string before PQclear frees
        // it.
        first = PQgetvalue(r, 0, 0);
    }
    PQclear(r);
    PQfinish(c);
    return first;
}

// The first version's tables, as its servers made them, with two players
// and their rows.
std::string FirstVersion(StoreKind kind) {
    const std::string a(32, 'a');
    const std::string b(32, 'b');
    if (kind == StoreKind::Sqlite) {
        // The literal stops inside an open quote so that the ids can be spliced in. Schema 1 marks
        // the tables as the first version's, and reached 2 matches the later of the two bests
        // below.
        return R"sql(
CREATE TABLE meta (key TEXT PRIMARY KEY, value INTEGER NOT NULL) WITHOUT ROWID;
CREATE TABLE players (id TEXT PRIMARY KEY, name TEXT NOT NULL, created INTEGER NOT NULL)
    WITHOUT ROWID;
CREATE TABLE bests (player_id TEXT NOT NULL REFERENCES players (id), chain_n TEXT NOT NULL,
    score INTEGER NOT NULL, reached INTEGER NOT NULL, PRIMARY KEY (player_id, chain_n))
    WITHOUT ROWID;
CREATE INDEX bests_order ON bests (score DESC, reached);
INSERT INTO meta VALUES ('schema', 1), ('version', 7), ('reached', 2);
INSERT INTO players VALUES (')sql" +
               a + "', 'eins', 0), ('" + b + "', 'zwei', 0);\nINSERT INTO bests VALUES ('" + a +
               "', '5-3', 300, 1), ('" + b + "', '4-2', 200, 2);\n";
    }
    // There is no meta table here, though the migration test reads the schema version from one
    // afterwards: opening the store has to make it. The new sequence gives 1 and then 2, the same
    // order reached as in the SQLite rows.
    return R"sql(
CREATE TABLE players (id text PRIMARY KEY, name text NOT NULL,
    created timestamptz NOT NULL DEFAULT now());
CREATE SEQUENCE bests_reached;
CREATE TABLE bests (player_id text NOT NULL REFERENCES players (id), chain_n text NOT NULL,
    score integer NOT NULL, reached bigint NOT NULL, PRIMARY KEY (player_id, chain_n));
CREATE INDEX bests_order ON bests (score DESC, reached);
INSERT INTO players (id, name) VALUES (')sql" +
           a + "', 'eins'), ('" + b + "', 'zwei');\nINSERT INTO bests VALUES ('" + a +
           "', '5-3', 300, nextval('bests_reached')), ('" + b +
           "', '4-2', 200, nextval('bests_reached'));\n";
}

// Runs each test on a place of its own for the store kind given, mixing store calls with plain SQL
// on the same data.
class Schema : public ::testing::TestWithParam<StoreKind> {
protected:
    void SetUp() override {
        // The skip returns from SetUp and keeps the test body from running, so no test reaches
        // place_ while it is empty.
        if (GetParam() == StoreKind::Postgres && !PostgresCluster::Shared().Ok()) {
            GTEST_SKIP() << "PostgreSQL could not start: " << PostgresCluster::Shared().Problem();
        }
        place_.emplace(GetParam());
    }
    // The qualified name is needed: inside the class, Sql alone would find this member and not the
    // free function.
    std::string Sql(const std::string& sql) const { return test::Sql(*place_, GetParam(), sql); }
    std::optional<StorePlace> place_;
};

TEST_P(Schema, TheFirstVersionsTablesAreBroughtUpToThisOneWithTheirRows) {
    // The old tables have to be in place before the first Open, which is the call that migrates
    // them.
    Sql(FirstVersion(GetParam()));
    {
        auto store = place_->Open();
        const RankingSnapshot ranking = store->Ranking();
        ASSERT_EQ(ranking.rows.size(), 2u);
        EXPECT_EQ(ranking.rows[0], (RankingRow{std::string(32, 'a'), "eins", "5-3", 300}));
        EXPECT_EQ(ranking.rows[1], (RankingRow{std::string(32, 'b'), "zwei", "4-2", 200}));
        // The store goes on working on the migrated tables.
        EXPECT_EQ(store->RegisterIfNewRecord(std::string(32, 'b'), "4-2", 400),
                  Registration::NewRecord);
        EXPECT_TRUE(store->Rename(std::string(32, 'a'), "drei"));
    }
    EXPECT_EQ(Sql("SELECT value FROM meta WHERE key = 'schema'"), "5");
    // Rows kept before count as not replayed and not flagged.
    EXPECT_EQ(Sql("SELECT count(*) FROM bests WHERE verified = 0 AND flagged = 0"), "2");
    // An index that is missing gives no row, so Sql answers "" and the comparison fails with the
    // name expected.
    for (const char* name : {"bests_player", "round_records_public", "used_rounds_issued",
                             "bests_setting", "week_bests_order"}) {
        const std::string index =
            GetParam() == StoreKind::Sqlite
                ? std::string("SELECT name FROM sqlite_master WHERE name = '") + name + "'"
                : std::string("SELECT indexname FROM pg_indexes WHERE indexname = '") + name + "'";
        EXPECT_EQ(Sql(index), name);
    }
    // Opening again changes nothing more.
    auto again = place_->Open();
    EXPECT_EQ(again->Ranking().rows[0].score, 400);
    EXPECT_EQ(Sql("SELECT value FROM meta WHERE key = 'schema'"), "5");
    // Under the default rule, those rows are their own players' alone.
    auto hiding = place_->Open(Unverified::Hide);
    EXPECT_TRUE(hiding->Ranking().rows.empty());
    EXPECT_EQ(hiding->OwnHiddenRows(std::string(32, 'a')).size(), 1u);
    // The bests kept before stand in their setting's all-time ranking; the
    // week holds only what was registered since (the 400 above).
    const std::int64_t week = RankingStore::WeekStart(again->Now());
    // A week start of 0 asks for all time. The 300 is found there but not in the week, since it
    // was migrated and never registered through this store.
    EXPECT_EQ(again->Distribution({"5-3", 0}), (std::vector<ScoreCount>{{300, 1}}));
    EXPECT_EQ(again->Page({"5-3", 0}, 1000, 0, 10),
              (std::vector<RankingRow>{{std::string(32, 'a'), "drei", "5-3", 300}}));
    EXPECT_EQ(again->Distribution({"5-3", week}), (std::vector<ScoreCount>{}));
    EXPECT_EQ(again->Distribution({"4-2", week}), (std::vector<ScoreCount>{{400, 1}}));
    const auto standing = again->Around({"5-3", 0}, std::string(32, 'a'), 5);
    // Stops the test before the next line reads through an empty answer.
    ASSERT_TRUE(standing && standing->ranked);
    EXPECT_EQ(standing->own.score, 300);
}

TEST_P(Schema, TablesOfANewerVersionStopTheStartAndAreLeftAsTheyAre) {
    // The first Open makes tables of the current version and its store is gone by the end of the
    // statement, so the version is changed with no store open.
    place_->Open();
    Sql("UPDATE meta SET value = 99 WHERE key = 'schema'");
    try {
        place_->Open();
        // Reached only if Open did not throw; an exception of another type is not caught here and
        // fails the test as well.
        FAIL() << "a newer version was opened";
    } catch (const StoreError& e) {
        EXPECT_NE(std::string(e.what()).find("has tables of version 99, newer than this "
                                             "server's (5): run a newer tileback-ranking"),
                  std::string::npos)
            << e.what();
    }
    // The refusal must come before anything is written: an Open that stamped its own version first
    // would leave 5 here.
    EXPECT_EQ(Sql("SELECT value FROM meta WHERE key = 'schema'"), "99");
}

TEST(SqliteIntegrity, APageDamagedInTheMiddleOfTheFileStopsTheStart) {
    StorePlace place(StoreKind::Sqlite);
    {
        auto store = place.Open();
        for (int i = 0; i < 3000; ++i) {
            char id[33];
            // 32 digits padded with zeros and the closing null fill the 33 bytes; 10 becomes
            // thirty zeros and "0a", so every id is distinct and well formed.
            std::snprintf(id, sizeof(id), "%032x", i);
            ASSERT_TRUE(store->AddPlayer({id, "player " + std::to_string(i)}));
        }
    }
    const auto size = std::filesystem::file_size(place.Db());
    ASSERT_GT(size, 40u * 4096) << "too small a file to damage in the middle";
    {
        std::fstream file(place.Db(), std::ios::in | std::ios::out | std::ios::binary);
        // Rounds the middle down to a multiple of 4096 and goes 100 bytes in: a size of 1000000
        // gives 500000, then 499712, then 499812. The 2000 bytes of noise end at 2100, inside the
        // same 4096-byte block. Opening for reading as well as writing keeps the rest of the file.
        file.seekp(static_cast<std::streamoff>(size / 2 / 4096 * 4096 + 100));
        const std::string noise(2000, '\x5a');
        file.write(noise.data(), static_cast<std::streamsize>(noise.size()));
    }
    try {
        place.Open();
        FAIL() << "a damaged file was opened";
    } catch (const StoreError& e) {
        EXPECT_NE(std::string(e.what()).find("is damaged"), std::string::npos) << e.what();
    }
}

TEST(SqliteBackup, CopiesTheRankingWhileTheStoreIsInUse) {
    StorePlace place(StoreKind::Sqlite);
    TempDir dir;
    auto store = place.Open();
    ASSERT_TRUE(store->AddPlayer({std::string(32, 'c'), "c"}));
    ASSERT_EQ(store->RegisterIfNewRecord(std::string(32, 'c'), "6-4", 77), Registration::NewRecord);
    const auto copy = dir / "copy.sqlite3";
    // Taken while the store holds the database open, between the scores 77 and 78, so the copy's
    // score tells which moment it shows.
    SqliteStore::Backup(place.Db(), copy);
    // The store is still open and writing: the copy holds what was there.
    ASSERT_EQ(store->RegisterIfNewRecord(std::string(32, 'c'), "6-4", 78), Registration::NewRecord);
    struct stat st {};
    ASSERT_EQ(::stat(copy.c_str(), &st), 0);
    // No permission for group or others: mode 0600 passes, while 0644 would leave 0044.
    EXPECT_EQ(st.st_mode & 0077, 0u);
    // The 77 was registered without a replay, so the copy is opened to accept unverified rows;
    // hiding them would leave its ranking empty.
    SqliteStore copied(copy, Unverified::Accept);
    ASSERT_EQ(copied.Ranking().rows.size(), 1u);
    EXPECT_EQ(copied.Ranking().rows[0].score, 77);
    EXPECT_FALSE(std::filesystem::exists(dir / "copy.sqlite3.partial"));
    // A missing source has to be an error, since SQLite's ordinary open would create an empty
    // database in its place.
    EXPECT_THROW(SqliteStore::Backup(dir / "missing.sqlite3", dir / "x"), StoreError);
}

// Only the Schema tests take a store kind; the two SQLite tests above are plain ones and run once.
TILEBACK_ON_BOTH_STORES(Schema);

} // namespace
} // namespace tileback::server::test
