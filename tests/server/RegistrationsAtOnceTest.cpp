// SPDX-License-Identifier: MIT
// Registrations arriving together: each keeps its own answer, whatever it
// shares a transaction with.
#include "StoreFixture.h"

#include "server/PostgresStore.h"
#include "server/StoreError.h"

#include <libpq-fe.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <thread>
#include <variant>

namespace tileback::server::test {
namespace {

class RegistrationsAtOnce : public StoreFixture {};

// Many threads register for one player and one setting at once, every score
// twice (by two threads), each thread's rising. Whatever order the store
// settled them in, its answers must be those of some one-at-a-time order
// that keeps to real time: the highest score kept, at most one "new record"
// for each score, none for a score no higher than one already answered,
// and "not new" only for a score that some registration begun by then matched.
TEST_P(RegistrationsAtOnce, OneRowFromManyThreadsKeepsTheHighestWithOneNewRecordPerImprovement) {
    const std::string id = "0123456789abcdef0123456789abcdef";
    ASSERT_TRUE(Store().AddPlayer({id, "p"}));
    constexpr int kThreads = 32;
    constexpr int kSteps = 25;
    struct Sent {
        int score = 0;
        Registration result = Registration::UnknownPlayer;
        // Positions on one counter, taken just before the call and just after its answer.
        int begun = 0;
        int answered = 0;
    };
    std::atomic<int> clock{0};
    std::vector<std::vector<Sent>> sent(kThreads);
    std::atomic<int> errors{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int step = 0; step < kSteps; ++step) {
                Sent s;
                s.score = step * (kThreads / 2) + t / 2;
                s.begun = clock++;
                try {
                    s.result = Store().RegisterIfNewRecord(id, "6-4", s.score);
                } catch (const StoreError&) {
                    ++errors;
                    continue;
                }
                s.answered = clock++;
                sent[t].push_back(s);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    ASSERT_EQ(errors.load(), 0);
    std::vector<Sent> all;
    for (const auto& list : sent) {
        all.insert(all.end(), list.begin(), list.end());
    }
    const int best = (kSteps - 1) * (kThreads / 2) + (kThreads - 1) / 2;
    std::map<int, int> newRecords;
    for (const Sent& y : all) {
        ASSERT_TRUE(y.result == Registration::NewRecord || y.result == Registration::NotNewRecord);
        if (y.result == Registration::NewRecord) {
            ++newRecords[y.score];
            for (const Sent& x : all) {
                EXPECT_FALSE(x.answered < y.begun && x.score >= y.score)
                    << y.score << " was a new record after " << x.score << " was answered";
            }
        } else {
            EXPECT_TRUE(std::any_of(all.begin(), all.end(),
                                    [&](const Sent& x) {
                                        return &x != &y && x.score >= y.score &&
                                               x.begun < y.answered;
                                    }))
                << y.score << " was not new though nothing as high had been sent";
        }
    }
    for (const auto& [score, count] : newRecords) {
        EXPECT_EQ(count, 1) << "score " << score;
    }
    EXPECT_EQ(newRecords.count(best), 1u);
    const auto rows = Store().Ranking().rows;
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].score, best);
    const auto week = Store().Page({"6-4", RankingStore::WeekStart(Store().Now())}, 1 << 30, 0, 10);
    ASSERT_EQ(week.size(), 1u);
    EXPECT_EQ(week[0].score, best);
}

TILEBACK_ON_BOTH_STORES(RegistrationsAtOnce);

// PostgreSQL gathers the registrations waiting for a connection into one
// transaction. These tests make sure of a batch: a store of one connection
// whose registration waits on a lock the test holds, while the others queue
// behind it one by one, in a known order.
class PostgresBatches : public StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        if (IsSkipped()) {
            return;
        }
        admin_ = PQconnectdb(Place().Db().c_str());
        ASSERT_EQ(PQstatus(admin_), CONNECTION_OK) << PQerrorMessage(admin_);
        store_ = std::make_unique<PostgresStore>(Place().Db(), 1, "", Unverified::Accept);
        for (const char* id : {kA, kB, kC, kBlocker}) {
            ASSERT_TRUE(store_->AddPlayer({id, "p"}));
        }
    }
    void TearDown() override {
        store_.reset();
        if (admin_) {
            PQfinish(admin_);
        }
        StoreFixture::TearDown();
    }
    void Admin(const std::string& sql) {
        PGresult* r = PQexec(admin_, sql.c_str());
        const auto status = PQresultStatus(r);
        EXPECT_TRUE(status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
            << sql << ": " << PQresultErrorMessage(r);
        PQclear(r);
    }

    struct Asked {
        std::string id;
        int score;
        RoundCheck check;
    };
    // A registration's answer, or the error it failed with.
    using Outcome = std::variant<Registration, std::string>;

    // Runs `asked` as one batch, in this order, and answers their outcomes.
    std::vector<Outcome> AsOneBatch(const std::vector<Asked>& asked) {
        std::vector<Outcome> outcomes(asked.size());
        Admin("BEGIN");
        Admin("LOCK TABLE players IN ACCESS EXCLUSIVE MODE");
        const int blockerScore = ++batches_;
        std::thread blocker([&] {
            EXPECT_EQ(store_->RegisterIfNewRecord(kBlocker, "4-2", blockerScore),
                      Registration::NewRecord);
        });
        EXPECT_TRUE(WaitUntil([&] {
            PGresult* r = PQexec(admin_, "SELECT count(*) FROM pg_stat_activity "
                                         "WHERE application_name = 'tileback-ranking' "
                                         "AND wait_event_type = 'Lock'");
            const bool waiting = std::string_view(PQgetvalue(r, 0, 0)) != "0";
            PQclear(r);
            return waiting;
        }));
        std::vector<std::thread> threads;
        for (std::size_t i = 0; i < asked.size(); ++i) {
            threads.emplace_back([&, i] {
                try {
                    outcomes[i] = store_->RegisterIfNewRecord(asked[i].id, "5-3", asked[i].score,
                                                              asked[i].check);
                } catch (const StoreError& e) {
                    outcomes[i] = std::string(e.what());
                }
            });
            EXPECT_TRUE(WaitUntil([&] { return store_->WaitingRegistrations() == i + 1; }));
        }
        Admin("COMMIT");
        blocker.join();
        for (auto& t : threads) {
            t.join();
        }
        return outcomes;
    }
    std::map<std::string, int> Rows() {
        std::map<std::string, int> rows;
        for (const RankingRow& row : store_->Ranking().rows) {
            if (row.chainAndN == "5-3") {
                rows[row.id] = row.score;
            }
        }
        return rows;
    }

    static constexpr const char* kA = "000000000000000000000000000000a0";
    static constexpr const char* kB = "000000000000000000000000000000b0";
    static constexpr const char* kC = "000000000000000000000000000000c0";
    static constexpr const char* kBlocker = "000000000000000000000000000000f0";
    PGconn* admin_ = nullptr;
    int batches_ = 0;
    std::unique_ptr<PostgresStore> store_;
};

RoundCheck Replayed(std::string roundId, std::string record) {
    RoundCheck check;
    check.verified = true;
    check.roundId = std::move(roundId);
    check.issuedMs = 1;
    check.record = std::move(record);
    check.publicId = "handle-" + check.roundId;
    return check;
}

TEST_P(PostgresBatches, EachBatchMateGetsItsOwnAnswerAndAUsedRoundTakesNothingOfTheOthers) {
    ASSERT_EQ(store_->RegisterIfNewRecord(kA, "6-4", 5, Replayed("r-used", "first")),
              Registration::NewRecord);
    const std::vector<Asked> asked{
        {kA, 100, {}},
        {"000000000000000000000000000000ee", 100, {}},
        {kB, 200, Replayed("r-used", "again")},
        {kC, 300, Replayed("r-new", std::string("rec\0C", 5))},
        {kB, 50, {}},
        {kA, 90, {}},
        {kC, 400, Replayed("r-new", "twice")},
        {kA, 100, {}},
        {kC, 10, Replayed("r-other", "")},
    };
    const std::vector<Outcome> expected{
        Registration::NewRecord,    Registration::UnknownPlayer, Registration::UsedRound,
        Registration::NewRecord,    Registration::NewRecord,     Registration::NotNewRecord,
        Registration::UsedRound,    Registration::NotNewRecord,  Registration::NotNewRecord,
    };
    const std::vector<Outcome> outcomes = AsOneBatch(asked);
    for (std::size_t i = 0; i < asked.size(); ++i) {
        EXPECT_EQ(outcomes[i], expected[i]) << "registration " << i;
    }
    EXPECT_EQ(Rows(), (std::map<std::string, int>{{kA, 100}, {kB, 50}, {kC, 300}}));
    // The replayed round's record stands with its row; the used rounds left none.
    EXPECT_EQ(store_->RoundRecord("handle-r-new", "5-3"), std::string("rec\0C", 5));
    EXPECT_EQ(store_->RoundRecord("handle-r-used", "5-3"), std::nullopt);
    EXPECT_EQ(store_->RoundRecord("handle-r-used", "6-4"), "first");
    const auto week = store_->Page({"5-3", RankingStore::WeekStart(store_->Now())}, 1000, 0, 10);
    ASSERT_EQ(week.size(), 3u);
    EXPECT_EQ(week[0].score, 300);
    EXPECT_TRUE(week[0].verified);
    // The round a used id came with is refused later too, and a fresh one is taken.
    EXPECT_EQ(store_->RegisterIfNewRecord(kB, "5-3", 999, Replayed("r-other", "x")),
              Registration::UsedRound);
    EXPECT_EQ(store_->RegisterIfNewRecord(kB, "5-3", 999, Replayed("r-fresh", "x")),
              Registration::NewRecord);
}

// A registration the database refuses, in its statement (the batch-mates are
// answered on their own) or only at COMMIT (the whole batch failed, and
// nothing of it is kept).
TEST_P(PostgresBatches, ARefusedStatementFailsItAloneAndAFailedCommitFailsTheWholeBatch) {
    Admin(R"sql(CREATE FUNCTION refuse_666() RETURNS trigger LANGUAGE plpgsql AS $$
        BEGIN IF NEW.score = 666 THEN RAISE EXCEPTION 'no 666'; END IF; RETURN NEW; END $$)sql");
    struct Case {
        const char* trigger;
        bool wholeBatchFails;
    };
    const Case cases[] = {
        {"CREATE TRIGGER refuse BEFORE INSERT OR UPDATE ON bests "
         "FOR EACH ROW EXECUTE FUNCTION refuse_666()",
         false},
        {"CREATE CONSTRAINT TRIGGER refuse AFTER INSERT OR UPDATE ON bests "
         "DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION refuse_666()",
         true},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trigger);
        Admin(c.trigger);
        const int base = 1000 * ++round;
        const std::vector<Outcome> outcomes = AsOneBatch({
            {kA, base + 1, {}},
            {kB, 666, {}},
            {kC, base + 3, Replayed("r-" + std::to_string(round), "rec")},
        });
        for (std::size_t i : {0u, 2u}) {
            if (c.wholeBatchFails) {
                EXPECT_TRUE(std::holds_alternative<std::string>(outcomes[i])) << i;
            } else {
                EXPECT_EQ(outcomes[i], Outcome(Registration::NewRecord)) << i;
            }
        }
        ASSERT_TRUE(std::holds_alternative<std::string>(outcomes[1]));
        EXPECT_NE(std::get<std::string>(outcomes[1]).find("no 666"), std::string::npos);
        const auto rows = Rows();
        EXPECT_EQ(rows.count(kB), 0u);
        if (c.wholeBatchFails) {
            EXPECT_EQ(rows.at(kA), base - 1000 + 1);
            EXPECT_EQ(rows.at(kC), base - 1000 + 3);
            // Its round id was not used up: the round can still be registered.
            EXPECT_EQ(store_->RegisterIfNewRecord(kC, "5-3", base + 3,
                                                  Replayed("r-" + std::to_string(round), "rec")),
                      Registration::NewRecord);
        } else {
            EXPECT_EQ(rows.at(kA), base + 1);
            EXPECT_EQ(rows.at(kC), base + 3);
        }
        Admin("DROP TRIGGER refuse ON bests");
    }
}

// Only a few batches run at once, so registrations can wait while connections
// are free; those are left to the reads, which never queue behind them.
TEST_P(PostgresBatches, ReadsTakeTheConnectionsRegistrationsWaitingForABatchLeave) {
    auto store = std::make_unique<PostgresStore>(Place().Db(), 16, "", Unverified::Accept);
    Admin("BEGIN");
    // New rows of these players wait for this lock; reads go on.
    Admin(std::string("SELECT 1 FROM players WHERE id IN ('") + kA + "', '" + kB +
          "') FOR UPDATE");
    std::vector<std::thread> threads;
    for (int i = 0; i < 24; ++i) {
        threads.emplace_back(
            [&, i] { store->RegisterIfNewRecord(i % 2 == 0 ? kA : kB, "6-4", i); });
    }
    EXPECT_TRUE(WaitUntil([&] { return store->WaitingRegistrations() > 0; }));
    std::atomic<bool> read{false};
    std::thread reader([&] {
        store->Ranking();
        store->PlayerExists(kC);
        read = true;
    });
    EXPECT_TRUE(WaitUntil([&] { return read.load(); }));
    Admin("COMMIT");
    reader.join();
    for (auto& t : threads) {
        t.join();
    }
    std::map<std::string, int> best;
    for (const RankingRow& row : store->Ranking().rows) {
        best[row.id] = row.score;
    }
    EXPECT_EQ(best, (std::map<std::string, int>{{kA, 22}, {kB, 23}}));
}

INSTANTIATE_TEST_SUITE_P(Postgres, PostgresBatches, ::testing::Values(StoreKind::Postgres),
                         StoreKindName);

} // namespace
} // namespace tileback::server::test
