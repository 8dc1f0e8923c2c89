// SPDX-License-Identifier: MIT
// Where a player stands, over real HTTP on both stores: one setting's
// ranking page by page, the player's own rank with the rows around it, the
// weekly ranking cut at Monday 00:00 UTC, and percentiles, each checked
// against a count made by hand; and the refusals of what is malformed.

#include "StoreFixture.h"

#include "server/Standings.h"

#include <algorithm>
#include <atomic>
#include <map>

namespace tileback::server::test {
namespace {

using nlohmann::json;

// 2027-01-03 (a Sunday) 23:59:59 UTC and the Monday second after it.
constexpr std::int64_t kSundayLast = 1799020799;
constexpr std::int64_t kMonday = kSundayLast + 1;

class Standings : public StoreFixture {
protected:
    // One player's best as the test keeps it, in the order reached.
    struct Best {
        std::string id;
        int score = 0;
    };

    void SetUp() override {
        StoreFixture::SetUp();
        if (!IsSkipped()) {
            // Set while no request is served; the clock reads `now_`.
            Store().SetClock([this] { return now_.load(); });
        }
    }

    // Registers new players at `setting` with `scores`, in that order.
    std::vector<Best> Players(const std::string& setting, const std::vector<int>& scores) {
        std::vector<Best> out;
        for (const int score : scores) {
            const std::string id = Server().NewPlayer();
            EXPECT_TRUE(Server().Register(id, setting, score));
            out.push_back({id, score});
        }
        return out;
    }

    // The rank order made by hand: higher scores first, ties in the order reached.
    static std::vector<Best> Ranked(std::vector<Best> bests) {
        std::stable_sort(bests.begin(), bests.end(),
                         [](const Best& a, const Best& b) { return a.score > b.score; });
        return bests;
    }

    json Page(const std::string& setting, const std::string& period, std::uint64_t offset,
              std::uint64_t limit) {
        const Reply r = Server().Get("home/ranking_of.json?chain_n=" + setting + "&period=" +
                                     period + "&offset=" + std::to_string(offset) +
                                     "&limit=" + std::to_string(limit));
        EXPECT_EQ(r.status, 200) << r.body;
        return json::parse(r.body, nullptr, false);
    }
    Reply MyRankReply(const std::string& id, const std::string& setting, const std::string& period) {
        return Server().Post("home/my_rank.json",
                             "id=" + id + "&chainAndN=" + setting + "&period=" + period);
    }
    json MyRank(const std::string& id, const std::string& setting, const std::string& period) {
        const Reply r = MyRankReply(id, setting, period);
        EXPECT_EQ(r.status, 200) << r.body;
        return json::parse(r.body, nullptr, false);
    }
    json Percentile(const std::string& setting, int score) {
        const Reply r = Server().Get("home/percentile.json?chain_n=" + setting +
                                     "&score=" + std::to_string(score));
        EXPECT_EQ(r.status, 200) << r.body;
        return json::parse(r.body, nullptr, false);
    }

    // The ids and scores of an answer's rows, each row checked to be a
    // ranking row of `setting`.
    static std::vector<std::pair<std::string, int>> Rows(const json& answer,
                                                         const std::string& setting) {
        std::vector<std::pair<std::string, int>> out;
        for (const json& row : answer.at("rows")) {
            EXPECT_EQ(row.size(), 5u) << row.dump();
            EXPECT_EQ(row.at("chain_n"), setting);
            EXPECT_TRUE(row.at("name").is_string());
            out.emplace_back(row.at("id").get<std::string>(),
                             std::stoi(row.at("score").get<std::string>()));
        }
        return out;
    }
    static std::vector<std::pair<std::string, int>> Slice(const std::vector<Best>& ranked,
                                                          std::size_t from, std::size_t to) {
        std::vector<std::pair<std::string, int>> out;
        for (std::size_t i = from; i < std::min(to, ranked.size()); ++i) {
            // Rows name players by public handle, never by id.
            out.emplace_back(TestServer::Handle(ranked[i].id), ranked[i].score);
        }
        return out;
    }

    std::atomic<std::int64_t> now_{kMonday + 3 * 86400};
};

// Scores with ties inside and across page edges, and a row of another setting.
const std::vector<int> kScores{500, 300, 300, 700, 300, 100, 700, 300, 50,  900, 300, 300,
                               20,  300, 600, 300, 10,  300, 300, 400, 300, 5,   800};

TEST_P(Standings, PagesOfOneSettingFollowTheRankOrderFromAnyOffset) {
    const auto ranked = Ranked(Players("5-3", kScores));
    Players("4-2", {1000});
    const struct {
        std::uint64_t offset, limit;
    } cases[] = {{0, 100}, {0, 1}, {0, 5}, {5, 5}, {7, 3}, {8, 4}, {12, 100}, {22, 1},
                 {22, 100}, {23, 5}, {1000, 10}};
    for (const auto& c : cases) {
        const json page = Page("5-3", "all", c.offset, c.limit);
        EXPECT_EQ(page.at("total"), kScores.size());
        EXPECT_EQ(page.at("offset"), c.offset);
        EXPECT_EQ(page.at("chain_n"), "5-3");
        EXPECT_EQ(page.at("period"), "all");
        EXPECT_FALSE(page.contains("since"));
        EXPECT_EQ(Rows(page, "5-3"), Slice(ranked, c.offset, c.offset + c.limit))
            << c.offset << "+" << c.limit;
    }
    EXPECT_EQ(Page("4-2", "all", 0, 100).at("total"), 1);
    EXPECT_EQ(Page("6-4", "all", 0, 100).at("rows").size(), 0u);
}

TEST_P(Standings, OwnRankHasFiveRowsAboveAndFiveBelowWhereverThePlayerStands) {
    const auto ranked = Ranked(Players("5-3", kScores));
    for (std::size_t at = 0; at < ranked.size(); ++at) {
        const json mine = MyRank(ranked[at].id, "5-3", "all");
        const std::size_t from = at < 5 ? 0 : at - 5;
        EXPECT_EQ(mine.at("rank"), at + 1);
        EXPECT_EQ(mine.at("total"), ranked.size());
        EXPECT_EQ(mine.at("offset"), from);
        EXPECT_EQ(Rows(mine, "5-3"), Slice(ranked, from, at + 6)) << "rank " << at + 1;
    }
}

TEST_P(Standings, APlayerWithoutARowThereHasNoRankAndAnUnknownIdIsRefused) {
    Players("5-3", {100, 200});
    const std::string other = Players("4-2", {300})[0].id;
    const json none = MyRank(other, "5-3", "all");
    EXPECT_EQ(none.at("rank"), 0);
    EXPECT_EQ(none.at("total"), 2);
    EXPECT_EQ(none.at("rows").size(), 0u);
    const Reply unknown = MyRankReply(std::string(32, 'f'), "5-3", "all");
    EXPECT_EQ(unknown.status, 404);
    EXPECT_EQ(unknown.body, "unknown player id\n");
}

TEST_P(Standings, TheWeekBeginsAtMondayMidnightUtc) {
    now_ = kSundayLast;
    const auto last = Players("5-3", {900, 400});
    now_ = kMonday;
    // Lower than their best of all time, the best of this week all the same.
    EXPECT_FALSE(Server().Register(last[0].id, "5-3", 200));
    const auto fresh = Players("5-3", {300});
    EXPECT_FALSE(Server().Register(fresh[0].id, "5-3", 250)); // lower: kept as it was

    const json week = Page("5-3", "week", 0, 100);
    EXPECT_EQ(week.at("since"), "2027-01-04T00:00:00Z");
    EXPECT_EQ(week.at("total"), 2);
    EXPECT_EQ(Rows(week, "5-3"), (std::vector<std::pair<std::string, int>>{
                                     {TestServer::Handle(fresh[0].id), 300}, {TestServer::Handle(last[0].id), 200}}));
    EXPECT_EQ(Page("5-3", "all", 0, 100).at("total"), 3);
    EXPECT_EQ(MyRank(last[0].id, "5-3", "week").at("rank"), 2);
    EXPECT_EQ(MyRank(last[0].id, "5-3", "all").at("rank"), 1);
    EXPECT_EQ(MyRank(last[1].id, "5-3", "week").at("rank"), 0);

    // The week before, seen from its last second, held the first two alone.
    now_ = kSundayLast;
    const json before = Page("5-3", "week", 0, 100);
    EXPECT_EQ(before.at("since"), "2026-12-28T00:00:00Z");
    EXPECT_EQ(Rows(before, "5-3"), (std::vector<std::pair<std::string, int>>{
                                       {TestServer::Handle(last[0].id), 900}, {TestServer::Handle(last[1].id), 400}}));
    // A week later the weekly ranking starts empty.
    now_ = kMonday + 7 * 86400;
    EXPECT_EQ(Page("5-3", "week", 0, 100).at("total"), 0);
    EXPECT_EQ(Page("5-3", "all", 0, 100).at("total"), 3);
}

TEST_P(Standings, PercentilesAgreeWithACountOfTheLowerBests) {
    Players("5-3", kScores);
    Players("6-4", {1, 2, 3});
    std::vector<int> asked{0, 4, 5, 6, 299, 300, 301, 900, 901, 4000};
    for (const int score : asked) {
        const auto below = static_cast<std::uint64_t>(
            std::count_if(kScores.begin(), kScores.end(), [&](int s) { return s < score; }));
        const json p = Percentile("5-3", score);
        EXPECT_EQ(p.at("chain_n"), "5-3");
        EXPECT_EQ(p.at("score"), std::to_string(score));
        EXPECT_EQ(p.at("below"), below) << score;
        EXPECT_EQ(p.at("total"), kScores.size());
        EXPECT_EQ(p.at("percentile"), below * 100 / kScores.size()) << score;
    }
    const json empty = Percentile("4-3", 100);
    EXPECT_EQ(empty.at("total"), 0);
    EXPECT_EQ(empty.at("percentile"), 0);
}

TEST_P(Standings, TheDistributionIsMadeAgainOnlyAfterABestChanged) {
    const auto players = Players("5-3", {100, 200, 300});
    auto& standings = Server().Server().StandingsService();
    const std::uint64_t first = standings.Builds();
    Percentile("5-3", 150);
    const std::uint64_t made = standings.Builds();
    EXPECT_EQ(made, first + 1);
    for (int i = 0; i < 5; ++i) {
        Percentile("5-3", 150 + i);
        MyRank(players[0].id, "5-3", "all");
        Page("5-3", "all", 1, 2);
    }
    EXPECT_EQ(standings.Builds(), made);
    // A score that raises no best, all time or this week, changes nothing on
    // SQLite; PostgreSQL draws the registration's sequence number before it
    // knows, so there it counts as a change (one distribution more, no harm).
    EXPECT_FALSE(Server().Register(players[2].id, "5-3", 10));
    Percentile("5-3", 150);
    EXPECT_EQ(standings.Builds(), made + (GetParam() == StoreKind::Postgres ? 1 : 0));
    // Another process's write on the same data is seen too.
    auto second = Place().Open();
    second->SetClock([this] { return now_.load(); });
    EXPECT_EQ(second->RegisterIfNewRecord(players[0].id, "5-3", 250), Registration::NewRecord);
    const json p = Percentile("5-3", 260);
    EXPECT_EQ(p.at("below"), 2);
    EXPECT_GT(standings.Builds(), made);
    EXPECT_EQ(MyRank(players[0].id, "5-3", "all").at("rank"), 2);
}

TEST_P(Standings, AWeeksBestsKeepTheMarksAndTheOrderOfPreferenceOfTheAllTimeOnes) {
    const std::int64_t week = RankingStore::WeekStart(now_.load());
    const auto scores = [&](std::int64_t weekStart) {
        std::vector<std::pair<int, bool>> out;
        for (const RankingRow& row : Store().Page({"4-2", weekStart}, 1000, 0, 10)) {
            out.emplace_back(row.score, row.verified);
        }
        return out;
    };
    const std::string id = Server().NewPlayer();
    RoundCheck replayed;
    replayed.verified = true;
    replayed.roundId = "a round";
    replayed.issuedMs = 1;
    EXPECT_EQ(Store().RegisterIfNewRecord(id, "4-2", 100, replayed), Registration::NewRecord);
    // The same round again registers nothing, in the week either.
    EXPECT_EQ(Store().RegisterIfNewRecord(id, "4-2", 300, replayed), Registration::UsedRound);
    // A higher score of a round not replayed leaves the replayed best, in the
    // week as of all time.
    EXPECT_EQ(Store().RegisterIfNewRecord(id, "4-2", 400), Registration::NotNewRecord);
    for (const std::int64_t board : {std::int64_t{0}, week}) {
        SCOPED_TRACE(board);
        EXPECT_EQ(scores(board), (std::vector<std::pair<int, bool>>{{100, true}}));
    }
    // A flagged round is left out of the week as of all time until review
    // approves it, and review's removal takes it out of both.
    const std::string other = Server().NewPlayer();
    RoundCheck flagged = replayed;
    flagged.roundId = "another round";
    flagged.flagged = true;
    EXPECT_EQ(Store().RegisterIfNewRecord(other, "4-2", 200, flagged), Registration::NewRecord);
    const std::vector<std::pair<int, bool>> alone{{100, true}};
    const std::vector<std::pair<int, bool>> both{{200, true}, {100, true}};
    EXPECT_EQ(scores(0), alone);
    EXPECT_EQ(scores(week), alone);
    ASSERT_TRUE(Store().Approve(other, "4-2"));
    EXPECT_EQ(scores(0), both);
    EXPECT_EQ(scores(week), both);
    ASSERT_TRUE(Store().Remove(other, "4-2"));
    EXPECT_EQ(scores(0), alone);
    EXPECT_EQ(scores(week), alone);
}

TEST_P(Standings, MalformedRequestsAreRefusedWithOneLine) {
    const std::string id = Players("5-3", {100})[0].id;
    const struct {
        std::string path;
        const char* reason;
    } gets[] = {
        {"ranking_of.json?chain_n=5-3&period=all&offset=0&limit=101",
         "limit: expected a whole number from 1 to 100"},
        {"ranking_of.json?chain_n=5-3&period=all&offset=0&limit=0",
         "limit: expected a whole number from 1 to 100"},
        {"ranking_of.json?chain_n=5-3&period=all&offset=-1&limit=10",
         "offset: expected a whole number from 0 to 1000000000"},
        {"ranking_of.json?chain_n=5-3&period=all&offset=1000000001&limit=10",
         "offset: expected a whole number from 0 to 1000000000"},
        {"ranking_of.json?chain_n=5-3&period=all&offset=x&limit=10",
         "offset: expected a whole number from 0 to 1000000000"},
        {"ranking_of.json?chain_n=7-3&period=all&offset=0&limit=10",
         "chain_n: expected chain-N with chain 4 to 6 and N 2 to 4"},
        {"ranking_of.json?chain_n=05-3&period=all&offset=0&limit=10",
         "chain_n: expected chain-N with chain 4 to 6 and N 2 to 4"},
        {"ranking_of.json?chain_n=5-3&period=month&offset=0&limit=10",
         "period: expected all or week"},
        {"ranking_of.json?chain_n=5-3&period=all&offset=0", "missing field: limit"},
        {"ranking_of.json", "missing field: chain_n"},
        {"ranking_of.json?chain_n=5-3&period=all&offset=0&limit=1&x=1", "unexpected field: x"},
        {"percentile.json?chain_n=5-3&score=-1", "score: not a decimal integer"},
        {"percentile.json?chain_n=5-3&score=99999999", "score: above"},
        {"percentile.json?chain_n=5-1&score=1",
         "chain_n: expected chain-N with chain 4 to 6 and N 2 to 4"},
        {"percentile.json?chain_n=5-3&score=1&score=2", "repeated field: score"},
        {"ranking.json?offset=0", "no query string is taken"},
    };
    for (const auto& c : gets) {
        const Reply r = Server().Get("home/" + c.path);
        EXPECT_EQ(r.status, 400) << c.path;
        EXPECT_EQ(r.body.rfind(c.reason, 0), 0u) << c.path << ": " << r.body;
        EXPECT_EQ(std::count(r.body.begin(), r.body.end(), '\n'), 1) << c.path;
    }
    const struct {
        std::string form;
        const char* reason;
    } posts[] = {
        {"id=" + id + "&chainAndN=5-3&period=year", "period: expected all or week"},
        {"id=" + id + "&chainAndN=3-3&period=all",
         "chainAndN: expected chain-N with chain 4 to 6 and N 2 to 4"},
        {"id=xyz&chainAndN=5-3&period=all", "id: expected 32 lower-case hexadecimal digits"},
        {"id=" + id + "&chainAndN=5-3", "missing field: period"},
    };
    for (const auto& c : posts) {
        const Reply r = Server().Post("home/my_rank.json", c.form);
        EXPECT_EQ(r.status, 400) << c.form;
        EXPECT_EQ(r.body, std::string(c.reason) + "\n") << c.form;
    }
    EXPECT_EQ(Server().Get("home/my_rank.json").status, 405);
    EXPECT_EQ(Server().Post("home/percentile.json", "chain_n=5-3&score=1").status, 405);
    // Nothing was changed by any of them.
    EXPECT_EQ(Page("5-3", "all", 0, 100).at("total"), 1);
}

TILEBACK_ON_BOTH_STORES(Standings);

} // namespace
} // namespace tileback::server::test
