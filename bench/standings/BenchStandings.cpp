// SPDX-License-Identifier: MIT
// Where a player stands, with 1,000,000 bests stored in one setting (the
// worst case: every row is a neighbour's competitor): the player's own rank
// with the rows around it, the percentile of a score, and a page deep in the
// ranking, each answered by the server's rules on a kept distribution, on
// SQLite and on PostgreSQL. Each run answers 2,000 requests for random
// players and reports the median and the 99th percentile of their times
// (p50_ms, p99_ms); making the distribution once is timed apart (build_ms).

#include "PostgresCluster.h"
#include "TempDir.h"
#include "server/PlayerHandles.h"
#include "server/RankingStore.h"
#include "server/Standings.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace tileback::server;
using Clock = std::chrono::steady_clock;

constexpr int kRows = 1'000'000;
constexpr int kRequests = 2000;

// Fills the tables the store made: players 1..kRows (ids their number in 32
// hexadecimal digits), each with a best at 5-3 spread over 0..29,000,
// reached in the players' order and replayed (so the public ranking shows it).
const char* kFillSqlite = R"sql(
BEGIN;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000)
INSERT INTO players SELECT printf('%032x', i), 'p' || i, 0 FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000)
INSERT INTO bests (player_id, chain_n, score, reached, verified)
    SELECT printf('%032x', i), '5-3', (i * 7919) % 29001, i, 1 FROM n;
UPDATE meta SET value = 1000000 WHERE key = 'reached';
COMMIT;
)sql";

const char* kFillPostgres = R"sql(
INSERT INTO players (id, name) SELECT lpad(to_hex(i), 32, '0'), 'p' || i
    FROM generate_series(1, 1000000) AS i;
INSERT INTO bests (player_id, chain_n, score, reached, verified)
    SELECT lpad(to_hex(i), 32, '0'), '5-3', (i::bigint * 7919) % 29001, i, 1
    FROM generate_series(1, 1000000) AS i;
SELECT setval('bests_reached', 1000000);
ANALYZE;
)sql";

std::string IdOf(int i) {
    char id[33];
    std::snprintf(id, sizeof(id), "%032x", i);
    return id;
}

// One store of kRows rows, made once for all runs.
struct Filled {
    tileback::server::test::TempDir dir;
    std::unique_ptr<RankingStore> store;
    std::string problem;
};

Filled& SqliteFilled() {
    static const std::unique_ptr<Filled> f = [] {
        auto made = std::make_unique<Filled>();
        Filled& out = *made;
        const std::string file = (out.dir / "ranking.sqlite3").string();
        RankingStore::Open(file, 1);
        sqlite3* db = nullptr;
        sqlite3_open(file.c_str(), &db);
        char* error = nullptr;
        if (sqlite3_exec(db, kFillSqlite, nullptr, nullptr, &error) != SQLITE_OK) {
            out.problem = error ? error : "fill failed";
        }
        sqlite3_free(error);
        sqlite3_close(db);
        out.store = RankingStore::Open(file, 64);
        return made;
    }();
    return *f;
}

Filled& PostgresFilled() {
    static const std::unique_ptr<Filled> f = [] {
        auto made = std::make_unique<Filled>();
        Filled& out = *made;
        auto& cluster = tileback::server::test::PostgresCluster::Shared();
        if (!cluster.Ok()) {
            out.problem = cluster.Problem();
            return made;
        }
        const std::string url = cluster.FreshSchemaUrl();
        RankingStore::Open(url, 1);
        PGconn* c = PQconnectdb(url.c_str());
        PGresult* r = PQexec(c, kFillPostgres);
        if (PQresultStatus(r) != PGRES_TUPLES_OK && PQresultStatus(r) != PGRES_COMMAND_OK) {
            out.problem = PQresultErrorMessage(r);
        }
        PQclear(r);
        PQfinish(c);
        out.store = RankingStore::Open(url, 64);
        return made;
    }();
    return *f;
}

enum class Ask { OwnRank, Percentile, DeepPage };

void Run(benchmark::State& state, Filled& filled, Ask ask) {
    if (!filled.problem.empty()) {
        state.SkipWithError(filled.problem.c_str());
        return;
    }
    std::mt19937 random(7);
    std::uniform_int_distribution<int> player(1, kRows);
    std::uniform_int_distribution<int> score(0, 29000);
    std::uniform_int_distribution<int> offset(0, kRows - 100);
    for (auto _ : state) {
        // A new service: its first request makes the distribution.
        Standings standings(*filled.store, PlayerHandles("the benchmark's handle key"),
                            Standings::Options{});
        const auto buildStart = Clock::now();
        benchmark::DoNotOptimize(standings.Percentile("chain_n=5-3&score=1"));
        const double buildMs =
            std::chrono::duration<double, std::milli>(Clock::now() - buildStart).count();
        std::vector<double> times;
        times.reserve(kRequests);
        for (int i = 0; i < kRequests; ++i) {
            const auto start = Clock::now();
            Answer a;
            switch (ask) {
            case Ask::OwnRank:
                a = standings.MyRank("id=" + IdOf(player(random)) + "&chainAndN=5-3&period=all");
                break;
            case Ask::Percentile:
                a = standings.Percentile("chain_n=5-3&score=" + std::to_string(score(random)));
                break;
            case Ask::DeepPage:
                a = standings.RankingOf("chain_n=5-3&period=all&offset=" +
                                        std::to_string(offset(random)) + "&limit=100");
                break;
            }
            times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            if (a.status != 200) {
                state.SkipWithError(a.body.c_str());
                return;
            }
        }
        std::sort(times.begin(), times.end());
        state.counters["p50_ms"] = times[times.size() / 2];
        state.counters["p99_ms"] = times[times.size() * 99 / 100];
        state.counters["build_ms"] = buildMs;
    }
}

void BM_SqliteOwnRank(benchmark::State& s) { Run(s, SqliteFilled(), Ask::OwnRank); }
void BM_SqlitePercentile(benchmark::State& s) { Run(s, SqliteFilled(), Ask::Percentile); }
void BM_SqliteDeepPage(benchmark::State& s) { Run(s, SqliteFilled(), Ask::DeepPage); }
void BM_PostgresOwnRank(benchmark::State& s) { Run(s, PostgresFilled(), Ask::OwnRank); }
void BM_PostgresPercentile(benchmark::State& s) { Run(s, PostgresFilled(), Ask::Percentile); }
void BM_PostgresDeepPage(benchmark::State& s) { Run(s, PostgresFilled(), Ask::DeepPage); }

BENCHMARK(BM_SqliteOwnRank)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqlitePercentile)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteDeepPage)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PostgresOwnRank)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PostgresPercentile)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PostgresDeepPage)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
