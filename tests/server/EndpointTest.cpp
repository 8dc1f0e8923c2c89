// SPDX-License-Identifier: MIT
// The four endpoints over real HTTP, on both stores: the rules of the
// ranking, the exact answers, and the refusals that store nothing.

#include "StoreFixture.h"

#include "rules/GameSettings.h"
#include "rules/ScoreRules.h"
#include "server/PostgresStore.h"

#include <libpq-fe.h>

#include <algorithm>
#include <chrono>
#include <regex>
#include <thread>

namespace tileback::server::test {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

class Endpoints : public StoreFixture {
protected:
    // Runs `write`, one that changes the rows shown, and returns once the
    // server has also heard of it the way it hears of another process's
    // write: on PostgreSQL by its NOTIFY, a moment after the write, which
    // moves the change stamp a second time (the write itself moved it at
    // once). SQLite sends no notice. The limit only ends a wait for a notice
    // that never comes.
    template <class Write> void Heard(Write write) {
        if (GetParam() != StoreKind::Postgres) {
            write();
            return;
        }
        const std::uint64_t before = Store().ChangeStamp();
        write();
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(WaitUntil([&] { return Store().ChangeStamp() >= before + 2; }, 30s))
            << "no notice of the write";
        slowestNotice_ =
            std::max(slowestNotice_, std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::steady_clock::now() - start));
    }
    // Runs `write`, one that changes nothing shown, then on PostgreSQL gives
    // a notice it must not send the time to arrive were it sent: ten times
    // the slowest notice heard so far here, and at least 200 ms.
    template <class Write> void Unheard(Write write) {
        write();
        if (GetParam() == StoreKind::Postgres) {
            std::this_thread::sleep_for(std::max(200ms, 10 * slowestNotice_));
        }
    }

private:
    std::chrono::milliseconds slowestNotice_{0};
};

TEST_P(Endpoints, CreatePlayerIdAnswersAFreshIdAndTheDefaultName) {
    const Reply first = Server().Get("home/create_player_id.json");
    const Reply second = Server().Get("home/create_player_id.json");
    ASSERT_EQ(first.status, 200);
    EXPECT_EQ(first.Header("Content-Type"), "application/json");
    // The player's public handle follows, which the data file does not keep.
    const std::regex shape(R"(^\{"name":"名無し","id":"[0-9a-f]{32}","handle":"[0-9a-f]{32}"\}$)");
    EXPECT_TRUE(std::regex_match(first.body, shape)) << first.body;
    EXPECT_TRUE(std::regex_match(second.body, shape)) << second.body;
    EXPECT_NE(first.body, second.body);
    // A new player has no rows yet.
    EXPECT_EQ(Server().Get("home/ranking.json").body, "[]");
}

TEST_P(Endpoints, ARegistrationIsANewRecordOnlyWhenItBeatsThatPlayersBest) {
    const std::string a = Server().NewPlayer();
    const std::string b = Server().NewPlayer();
    const struct {
        const std::string& id;
        const char* chainAndN;
        int score;
        bool newRecord;
    } steps[] = {
        {a, "5-3", 120, true},                        // the first score of a chain-and-N
        {a, "5-3", 100, false},                       // lower
        {a, "5-3", 120, false},                       // a tie is no record
        {a, "5-3", 121, true},  {a, "4-2", 50, true}, // each chain-and-N has its own best
        {b, "5-3", 90, true},                         // and each player
        {a, "4-2", 0, false},
    };
    for (const auto& s : steps) {
        EXPECT_EQ(Server().Register(s.id, s.chainAndN, s.score), s.newRecord)
            << s.chainAndN << " " << s.score;
    }
    const Reply r = Server().Get("home/regist_if_new_record.json");
    EXPECT_EQ(r.status, 405);
    const Reply exact =
        Server().Post("home/regist_if_new_record.json", "id=" + b + "&chainAndN=6-4&score=7");
    EXPECT_EQ(exact.body, R"({"is_new_record":true})");
    const Reply notNew =
        Server().Post("home/regist_if_new_record.json", "id=" + b + "&chainAndN=6-4&score=7");
    EXPECT_EQ(notNew.body, R"({"is_new_record":false})");
    // Each row names its player by the public handle, never by the id.
    const std::string ha = TestServer::Handle(a);
    const std::string hb = TestServer::Handle(b);
    EXPECT_EQ(Server().Get("home/ranking.json").body,
              R"([{"id":")" + ha +
                  R"(","name":"名無し","chain_n":"5-3","score":"121","verified":false},)" +
                  R"({"id":")" + hb +
                  R"(","name":"名無し","chain_n":"5-3","score":"90","verified":false},)" +
                  R"({"id":")" + ha +
                  R"(","name":"名無し","chain_n":"4-2","score":"50","verified":false},)" +
                  R"({"id":")" + hb +
                  R"(","name":"名無し","chain_n":"6-4","score":"7","verified":false}])");
}

TEST_P(Endpoints, TiesAreRankedByWhoReachedTheScoreFirst) {
    const std::string ida = Server().NewPlayer();
    const std::string idb = Server().NewPlayer();
    const std::string idc = Server().NewPlayer();
    const std::string idd = Server().NewPlayer();
    Server().Register(idc, "4-2", 100);
    Server().Register(ida, "4-2", 100);
    Server().Register(idb, "4-2", 200);
    // Equal again: not a record, so c keeps its earlier place.
    Server().Register(idc, "4-2", 100);
    Server().Register(idd, "4-2", 100);
    // A tie across settings is still a tie: reached later, ranked later.
    Server().Register(idd, "6-4", 100);
    const std::string a = TestServer::Handle(ida);
    const std::string b = TestServer::Handle(idb);
    const std::string c = TestServer::Handle(idc);
    const std::string d = TestServer::Handle(idd);
    const auto order = [&] {
        std::vector<std::string> ids;
        for (const auto& row : Server().Ranking()) {
            ids.push_back(row["id"].get<std::string>() + " " + row["chain_n"].get<std::string>());
        }
        return ids;
    };
    EXPECT_EQ(order(), (std::vector<std::string>{b + " 4-2", c + " 4-2", a + " 4-2", d + " 4-2",
                                                 d + " 6-4"}));
    // Beating its own best moves a up, reached now.
    Server().Register(ida, "4-2", 101);
    EXPECT_EQ(order(), (std::vector<std::string>{b + " 4-2", a + " 4-2", c + " 4-2", d + " 4-2",
                                                 d + " 6-4"}));
}

TEST_P(Endpoints, TheRankingHoldsTheBest100Rows) {
    std::vector<std::string> ids;
    for (int i = 1; i <= 105; ++i) {
        ids.push_back(Server().NewPlayer());
        Server().Register(ids.back(), "4-2", i);
    }
    const json ranking = Server().Ranking();
    ASSERT_EQ(ranking.size(), 100u);
    EXPECT_EQ(ranking.front()["score"], "105");
    EXPECT_EQ(ranking.front()["id"], TestServer::Handle(ids[104]));
    EXPECT_EQ(ranking.back()["score"], "6");
    for (std::size_t i = 1; i < ranking.size(); ++i) {
        EXPECT_GT(std::stoi(ranking[i - 1]["score"].get<std::string>()),
                  std::stoi(ranking[i]["score"].get<std::string>()));
    }
}

TEST_P(Endpoints, ARenameChangesTheNameOnAllOfThatPlayersRows) {
    const std::string a = Server().NewPlayer();
    const std::string other = Server().NewPlayer();
    for (const char* setting : {"4-2", "5-3", "6-4"}) {
        Server().Register(a, setting, 10);
    }
    Server().Register(other, "5-3", 20);
    const Reply r = Server().Rename(a, "たいちょう");
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.body, R"({"name":"たいちょう","id":")" + a + R"(","handle":")" +
                          TestServer::Handle(a) + R"("})");
    int renamed = 0;
    for (const auto& row : Server().Ranking()) {
        if (row["id"] == TestServer::Handle(a)) {
            EXPECT_EQ(row["name"], "たいちょう");
            ++renamed;
        } else {
            EXPECT_EQ(row["name"], "名無し");
        }
    }
    EXPECT_EQ(renamed, 3);
}

TEST_P(Endpoints, NamesRoundTripByteForByte) {
    const std::string id = Server().NewPlayer();
    Server().Register(id, "5-3", 1);
    for (const std::string& name : std::vector<std::string>{
             "なまえ",
             "あいうえおかきく", // 8 Japanese characters, the longest
             "😀あいうえおか",    // 8 code units: the emoji counts two
             "Ab 1",
             R"(a"b\c)", // escaped in JSON, kept as it is
             " a ",      // spaces round a name are kept
         }) {
        const Reply r = Server().Rename(id, name);
        ASSERT_EQ(r.status, 200) << name << ": " << r.body;
        EXPECT_EQ(json::parse(r.body)["name"], name);
        EXPECT_EQ(Server().Ranking()[0]["name"], name);
    }
    EXPECT_EQ(Server().Rename(id, R"(a"b\c)").body,
              R"({"name":"a\"b\\c","id":")" + id + R"(","handle":")" + TestServer::Handle(id) +
                  R"("})");
}

TEST_P(Endpoints, RefusalsAre4xxAndStoreNothing) {
    const std::string id = Server().NewPlayer();
    Server().Register(id, "5-3", 100);
    ASSERT_EQ(Server().Rename(id, "もと").status, 200);
    const std::string before = Server().Get("home/ranking.json").body;
    const std::string unknown = "0123456789abcdef0123456789abcdef";
    const int bound = ScoreRules::MaxScore({5, 3});
    const std::string regist = "home/regist_if_new_record.json";
    const std::string rename = "home/update_player_name.json";
    const struct {
        const std::string& endpoint;
        std::string form;
        int status;
    } cases[] = {
        // An id no player has: a refusal no retry changes.
        {regist, "id=" + unknown + "&chainAndN=5-3&score=500", 422},
        {regist, "id=" + id.substr(1) + "&chainAndN=5-3&score=500", 400},
        {regist, "id=" + std::string(32, 'G') + "&chainAndN=5-3&score=500", 400},
        {regist, "id=" + id + "&chainAndN=3-2&score=500", 400},
        {regist, "id=" + id + "&chainAndN=4-5&score=500", 400},
        {regist, "id=" + id + "&chainAndN=7-2&score=500", 400},
        {regist, "id=" + id + "&chainAndN=05-3&score=500", 400},
        {regist, "id=" + id + "&chainAndN=5-3+&score=500", 400},
        {regist, "id=" + id + "&chainAndN=&score=500", 400},
        {regist, "id=" + id + "&chainAndN=5-3&score=-1", 400},
        {regist, "id=" + id + "&chainAndN=5-3&score=%2B500", 400},
        {regist, "id=" + id + "&chainAndN=5-3&score=500.0", 400},
        {regist, "id=" + id + "&chainAndN=5-3&score=5e2", 400},
        {regist, "id=" + id + "&chainAndN=5-3&score=", 400},
        {regist, "id=" + id + "&chainAndN=5-3&score=+500", 400},
        {regist, "id=" + id + "&chainAndN=5-3&score=99999999999999999999", 400},
        {regist, "id=" + id + "&chainAndN=5-3&score=" + std::to_string(bound + 1), 400},
        {regist, "id=" + id + "&chainAndN=5-3", 400},
        {regist, "id=" + id + "&chainAndN=5-3&score=500&score=600", 400},
        {regist, "id=" + id + "&chainAndN=5-3&score=500&extra=1", 400},
        {rename, "id=" + unknown + "&name=x", 422},
        {rename, "id=" + id + "&name=", 400},
        {rename, "id=" + id + "&name=" + FormEncode("あいうえおかきくけ"), 400}, // 9
        {rename, "id=" + id + "&name=" + FormEncode("😀あいうえおかき"), 400},    // 9 units
        {rename, "id=" + id + "&name=123456789", 400},
        {rename, "id=" + id + "&name=%FF", 400},       // not UTF-8
        {rename, "id=" + id + "&name=%C0%AF", 400},    // overlong
        {rename, "id=" + id + "&name=%ED%A0%80", 400}, // a surrogate
        {rename, "id=" + id + "&name=%E3%81", 400},    // cut short
        {rename, "id=" + id + "&name=a%07", 400},      // control characters
        {rename, "id=" + id + "&name=a%0Ab", 400},
        {rename, "id=" + id + "&name=a%00b", 400},
        {rename, "id=" + id + "&name=%20%20", 400},           // nothing but spaces
        {rename, "id=" + id + "&name=a%E2%80%AEb", 400},      // a right-to-left override
        {rename, "id=" + id + "&name=a%E2%80%8Bb", 400},      // a zero-width space
        {rename, "id=" + id + "&name=%7F", 400},
        {rename, "id=" + id + "&name=%C2%85", 400},
        {rename, "id=" + id + "&name=%zz", 400}, // bad percent-encoding
        {rename, "id=" + id + "&name=%4", 400},
        {rename, "id=" + id + "&name=a&name=b", 400},
        {rename, "name=a", 400},
        {rename, "", 400},
        {rename, "id=" + id + "&name=a&", 400},
        {rename, "id=" + id + "&&name=a", 400},
        {rename, "id=" + id + "&name", 400},
    };
    for (const auto& c : cases) {
        const Reply r = Server().Post(c.endpoint, c.form);
        EXPECT_EQ(r.status, c.status) << c.endpoint << " " << c.form << ": " << r.body;
        // A refusal says what is wrong in one line.
        EXPECT_EQ(std::count(r.body.begin(), r.body.end(), '\n'), 1) << r.body;
    }
    EXPECT_EQ(Server().Get("home/ranking.json").body, before);
    // The highest score a game can reach is taken.
    EXPECT_TRUE(Server().Register(id, "5-3", bound));
}

TEST_P(Endpoints, AWrongOrMissingTokenIsABare404) {
    std::string nearly = Server().Token();
    // Always a real change: an 'a' becomes 'b' and anything else becomes 'a'. Only this one
    // character differs, so a comparison that stops short of it would accept the token.
    nearly[99] = nearly[99] == 'a' ? 'b' : 'a';
    const std::string token = Server().Token();
    for (const std::string& path : {
             std::string("/home/ranking.json"),
             std::string("/ranking____/home/ranking.json"),
             "/ranking____" + nearly + "/home/ranking.json",
             "/ranking____" + token.substr(0, 99) + "/home/ranking.json",
             "/ranking____" + token + "7/home/ranking.json",
             "/other____" + token + "/home/ranking.json",
             "/ranking____" + token,
             "/ranking____" + token + "/home/nothing.json",
             "/ranking____" + token + "/",
         }) {
        const Reply get = Server().GetPath(path);
        EXPECT_EQ(get.status, 404) << path;
        // Other refusals explain themselves in a line; this one stays empty, also where the token
        // is right and only the endpoint is unknown, so the answer does not tell the two apart.
        EXPECT_EQ(get.body, "") << path;
        const Reply post = Server().PostPath(path, "id=x", "application/x-www-form-urlencoded");
        // 404 and not 405, even for paths ending in the ranking, which takes GET only: the path is
        // judged before the method.
        EXPECT_EQ(post.status, 404) << path;
        EXPECT_EQ(post.body, "") << path;
    }
}

TEST_P(Endpoints, MethodsTypesAndQueriesAreChecked) {
    const std::string id = Server().NewPlayer();
    const std::string form = "id=" + id + "&chainAndN=5-3&score=1";
    EXPECT_EQ(Server().Get("home/update_player_name.json").status, 405);
    const Reply post = Server().Post("home/create_player_id.json", form);
    EXPECT_EQ(post.status, 405);
    EXPECT_EQ(post.Header("Allow"), "GET");
    // The ranking is asked for by GET, or by POST by its player.
    const Reply asked = Server().Post("home/ranking.json", "id=" + id);
    EXPECT_EQ(asked.status, 200);
    EXPECT_EQ(Server().Post("home/regist_if_new_record.json", form, "text/plain").status, 415);
    EXPECT_EQ(Server().Post("home/regist_if_new_record.json", form, "application/json").status,
              415);
    EXPECT_EQ(Server().Get("home/ranking.json?x=1").status, 400);
    EXPECT_EQ(Server().Post("home/regist_if_new_record.json?x=1", form).status, 400);
    EXPECT_EQ(Server().Get("home/ranking.json").body, "[]");
    // The form's type may carry a character set.
    EXPECT_EQ(Server()
                  .Post("home/regist_if_new_record.json", form,
                        "application/x-www-form-urlencoded; charset=UTF-8")
                  .status,
              200);
}

TEST_P(Endpoints, TheRankingIsRenderedAgainOnlyAfterAWriteChangedIt) {
    RankingService& service = Server().Server().Service();
    // PostgreSQL also tells of a write by NOTIFY, a moment later: Heard()
    // lets it arrive before counting, or it would count as a second change.
    const std::string id = Server().NewPlayer();
    Server().Ranking();
    Server().Ranking();
    const auto renders = service.Renders();
    Server().Ranking();
    EXPECT_EQ(service.Renders(), renders);
    Heard([&] { Server().Register(id, "5-3", 10); });
    EXPECT_EQ(Server().Ranking()[0]["score"], "10");
    EXPECT_EQ(service.Renders(), renders + 1);
    Unheard([&] { Server().Register(id, "5-3", 5); }); // no record, nothing changed
    Server().Ranking();
    EXPECT_EQ(service.Renders(), renders + 1);
    Heard([&] { Server().Rename(id, "new"); });
    EXPECT_EQ(Server().Ranking()[0]["name"], "new");
    Server().Ranking();
    EXPECT_EQ(service.Renders(), renders + 2);
}

TEST_P(Endpoints, WritesBelowTheLastRowShownLeaveTheCachedRankingAlone) {
    RankingService& service = Server().Server().Service();
    std::vector<std::string> ids;
    for (int score = 101; score <= 200; ++score) {
        ids.push_back(Server().NewPlayer());
        Heard([&] { Server().Register(ids.back(), "4-2", score); });
    }
    const std::string x = Server().NewPlayer();
    const std::string y = Server().NewPlayer();
    Unheard([&] { Server().Register(y, "4-2", 50); });
    const json full = Server().Ranking();
    const auto renders = service.Renders();
    // Equal to the last row, reached later: ranked after it, not shown.
    Unheard([&] {
        EXPECT_TRUE(Server().Register(x, "4-2", 101));
        Server().Rename(y, "よそ");
        EXPECT_TRUE(Server().Register(y, "6-4", 100));
    });
    EXPECT_EQ(Server().Ranking(), full);
    EXPECT_EQ(service.Renders(), renders);
    // One point more enters, behind the earlier 102, and pushes 101 out.
    EXPECT_TRUE(Server().Register(x, "4-2", 102));
    const json entered = Server().Ranking();
    ASSERT_EQ(entered.size(), 100u);
    EXPECT_EQ(entered[98]["id"], TestServer::Handle(ids[1]));
    EXPECT_EQ(entered[99]["id"], TestServer::Handle(x));
    EXPECT_EQ(service.Renders(), renders + 1);
    // A rename of a player shown shows at once.
    Server().Rename(ids[1], "ふち");
    EXPECT_EQ(Server().Ranking()[98]["name"], "ふち");
}

TEST_P(Endpoints, AWriteShowsInTheNextRankingOfTheSameServer) {
    // No waiting for any notice: the server's own write moves its cache on.
    const std::string id = Server().NewPlayer();
    for (int score = 1; score <= 20; ++score) {
        // Each score beats the one before, so every round changes the ranking, and an answer left
        // over from the round before would show a lower score.
        Server().Register(id, "4-2", score);
        ASSERT_EQ(Server().Ranking()[0]["score"], std::to_string(score));
        const std::string name = "n" + std::to_string(score);
        Server().Rename(id, name);
        ASSERT_EQ(Server().Ranking()[0]["name"], name);
    }
}

TEST_P(Endpoints, TheCachedRankingFollowsWritesOfAnotherProcess) {
    // A second store on the same data stands for a second server process.
    const std::string id = Server().NewPlayer();
    Server().Register(id, "5-3", 10);
    EXPECT_EQ(Server().Ranking()[0]["score"], "10");
    auto other = Place().Open();
    ASSERT_EQ(other->RegisterIfNewRecord(id, "5-3", 20), Registration::NewRecord);
    ASSERT_TRUE(other->Rename(id, "よそ"));
    // SQLite's stamp is read per request; PostgreSQL's comes by NOTIFY, within moments.
    json ranking;
    WaitUntil([&] {
        ranking = Server().Ranking();
        return ranking[0]["score"] == "20" && ranking[0]["name"] == "よそ";
    });
    EXPECT_EQ(ranking[0]["score"], "20");
    EXPECT_EQ(ranking[0]["name"], "よそ");
}

// Only PostgreSQL tells of changes by NOTIFY.
class PostgresChanges : public StoreFixture {};

TEST_P(PostgresChanges, WhileTheListenerIsDownTheRankingIsNeverStale) {
    auto& store = dynamic_cast<PostgresStore&>(Store());
    const std::string id = Server().NewPlayer();
    Server().Register(id, "5-3", 10);
    ASSERT_TRUE(store.Listening());
    // Cut the listening connection, as a database restart would.
    PGconn* admin = PQconnectdb(Place().Db().c_str());
    PQclear(PQexec(admin, "SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                          "WHERE query = 'LISTEN tileback_ranking'"));
    PQfinish(admin);
    ASSERT_TRUE(WaitUntil([&] { return !store.Listening(); }));
    // A write the listener cannot hear of still shows at once.
    auto other = Place().Open();
    ASSERT_EQ(other->RegisterIfNewRecord(id, "5-3", 20), Registration::NewRecord);
    EXPECT_EQ(Server().Ranking()[0]["score"], "20");
    // The listener comes back by itself, and caching with it: the stamp
    // has moved on for what was written meanwhile once it listens again.
    ASSERT_TRUE(WaitUntil([&] { return store.Listening(); }));
    Server().Ranking();
    const auto renders = Server().Server().Service().Renders();
    Server().Ranking();
    EXPECT_EQ(Server().Server().Service().Renders(), renders);
    ASSERT_EQ(other->RegisterIfNewRecord(id, "5-3", 30), Registration::NewRecord);
    json ranking;
    WaitUntil([&] {
        ranking = Server().Ranking();
        return ranking[0]["score"] == "30";
    });
    EXPECT_EQ(ranking[0]["score"], "30");
}

TEST_P(PostgresChanges, ConnectionsTheDatabaseDroppedAreReplaced) {
    const std::string id = Server().NewPlayer();
    ASSERT_TRUE(Server().Register(id, "5-3", 1));
    PGconn* admin = PQconnectdb(Place().Db().c_str());
    // Cuts the connections that serve requests and spares the listener, told apart by its last
    // statement, so only their replacement is tested here.
    PQclear(PQexec(admin, "SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                          "WHERE application_name = 'tileback-ranking' "
                          "AND query <> 'LISTEN tileback_ranking'"));
    PQfinish(admin);
    // Each broken connection fails one request (503) and is then replaced.
    int unavailable = 0;
    // Rising scores make each accepted request a new record, so a request lost to a 503 does not
    // affect those after it.
    for (int score = 2; score <= 30; ++score) {
        const Reply r = Server().Post("home/regist_if_new_record.json",
                                      "id=" + id + "&chainAndN=5-3&score=" + std::to_string(score));
        if (r.status == 503) {
            ++unavailable;
        } else {
            EXPECT_EQ(r.status, 200) << r.body;
        }
    }
    EXPECT_LE(unavailable, 16);
    // Holds only if the last request went through, so the failures must have ended by then.
    EXPECT_EQ(Server().Ranking()[0]["score"], "30");
}

TEST_P(PostgresChanges, AFewConnectionsServeManyClientsInTurn) {
    auto store = RankingStore::Open(Place().Db(), 2, "", Unverified::Accept);
    std::vector<std::string> ids;
    for (int i = 0; i < 4; ++i) {
        ids.push_back("0000000000000000000000000000000" + std::to_string(i));
        ASSERT_TRUE(store->AddPlayer({ids.back(), "p"}));
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < 16; ++t) {
        threads.emplace_back([&, t] {
            for (int score = 1; score <= 25; ++score) {
                store->RegisterIfNewRecord(ids[t % 4], "6-4", t * 100 + score);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    const RankingSnapshot snapshot = store->Ranking();
    ASSERT_EQ(snapshot.rows.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        // Threads i, i + 4, i + 8 and i + 12 register for player i; the last is highest.
        const auto row = std::find_if(snapshot.rows.begin(), snapshot.rows.end(),
                                      [&](const RankingRow& r) { return r.id == ids[i]; });
        ASSERT_NE(row, snapshot.rows.end());
        EXPECT_EQ(row->score, (i + 12) * 100 + 25);
    }
}

TEST_P(Endpoints, ManyClientsAtOnceLoseNoWrite) {
    constexpr int kPlayers = 8;
    constexpr int kThreads = 16;
    constexpr int kSteps = 40;
    const char* settings[] = {"4-2", "4-3", "4-4", "5-2", "5-3", "5-4", "6-2", "6-3", "6-4"};
    std::vector<std::string> ids;
    for (int p = 0; p < kPlayers; ++p) {
        ids.push_back(Server().NewPlayer());
    }
    struct Sent {
        int player;
        int setting;
        int score;
        bool newRecord;
    };
    std::vector<std::vector<Sent>> sent(kThreads);
    std::vector<std::string> lastName(kPlayers);
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            httplib::Client client("127.0.0.1", Server().Port());
            client.set_keep_alive(true);
            client.set_tcp_nodelay(true);
            std::mt19937 random(static_cast<unsigned>(t));
            for (int step = 0; step < kSteps; ++step) {
                // Threads 0 to 7 each own a player's name and rename it now and then.
                if (t < kPlayers && step % 5 == 0) {
                    const std::string name = "p" + std::to_string(t) + "-" + std::to_string(step);
                    const auto r = client.Post(
                        (Server().Base() + "home/update_player_name.json").c_str(),
                        "id=" + ids[t] + "&name=" + name, "application/x-www-form-urlencoded");
                    if (!r || r->status != 200) {
                        ++failures;
                    }
                    lastName[t] = name;
                    continue;
                }
                Sent s{static_cast<int>(random() % kPlayers), static_cast<int>(random() % 9),
                       static_cast<int>(random() % 500), false};
                const auto r =
                    client.Post((Server().Base() + "home/regist_if_new_record.json").c_str(),
                                "id=" + ids[s.player] + "&chainAndN=" + settings[s.setting] +
                                    "&score=" + std::to_string(s.score),
                                "application/x-www-form-urlencoded");
                if (!r || r->status != 200) {
                    ++failures;
                    continue;
                }
                s.newRecord = json::parse(r->body)["is_new_record"];
                sent[t].push_back(s);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    ASSERT_EQ(failures.load(), 0);

    std::map<std::pair<int, int>, std::vector<Sent>> byRow;
    for (const auto& list : sent) {
        for (const Sent& s : list) {
            byRow[{s.player, s.setting}].push_back(s);
        }
    }
    const json ranking = Server().Ranking();
    ASSERT_EQ(ranking.size(), byRow.size());
    std::map<std::pair<std::string, std::string>, json> rows;
    for (std::size_t i = 0; i < ranking.size(); ++i) {
        rows[{ranking[i]["id"], ranking[i]["chain_n"]}] = ranking[i];
        if (i > 0) {
            EXPECT_GE(std::stoi(ranking[i - 1]["score"].get<std::string>()),
                      std::stoi(ranking[i]["score"].get<std::string>()));
        }
    }
    for (const auto& [key, list] : byRow) {
        int best = -1;
        for (const Sent& s : list) {
            best = std::max(best, s.score);
        }
        // Of the registrations of the best score, exactly one was its record.
        int records = 0;
        for (const Sent& s : list) {
            records += s.score == best && s.newRecord ? 1 : 0;
        }
        EXPECT_EQ(records, 1);
        const json& row = rows[{TestServer::Handle(ids[key.first]), settings[key.second]}];
        EXPECT_EQ(row["score"], std::to_string(best));
        EXPECT_EQ(row["name"], lastName[key.first].empty() ? "名無し" : lastName[key.first]);
    }
}

// The TEST_P bodies run only for the values given by an instantiation, so a new parameterised
// fixture needs one here as well.
TILEBACK_ON_BOTH_STORES(Endpoints);
INSTANTIATE_TEST_SUITE_P(Postgres, PostgresChanges, ::testing::Values(StoreKind::Postgres),
                         StoreKindName);

} // namespace
} // namespace tileback::server::test
