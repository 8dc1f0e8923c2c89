// What makes the ranking trustworthy, over HTTP on both stores: ranking rows
// name players by a public handle that renames and registers nothing; rounds
// the server did not replay are shown, hidden or refused as the server is
// told; flagged rows wait for review, which also renames offensive players.

#include "StoreFixture.h"

#include "protocol/Fields.h"
#include "protocol/PlayerName.h"
#include "server/Review.h"

#include <sstream>

namespace tileback::server::test {
namespace {

using nlohmann::json;

// The rows of a ranking answer as "id name chain_n score verified" lines.
std::vector<std::string> Lines(const json& ranking) {
    std::vector<std::string> out;
    for (const json& row : ranking) {
        out.push_back(row["id"].get<std::string>() + " " + row["name"].get<std::string>() + " " +
                      row["chain_n"].get<std::string>() + " " + row["score"].get<std::string>() +
                      (row["verified"].get<bool>() ? " verified" : " unverified"));
    }
    return out;
}

// The ranking as player `id` asks for it.
json RankingFor(TestServer& server, const std::string& id) {
    const Reply r = server.Post("home/ranking.json", "id=" + id);
    EXPECT_EQ(r.status, 200) << r.body;
    return json::parse(r.body, nullptr, false);
}

class Handles : public StoreFixture {};

TEST_P(Handles, ARowsHandleIsThePlayersOwnAndRenamesOrRegistersNothing) {
    const Reply created = Server().Get("home/create_player_id.json");
    const json info = json::parse(created.body);
    const std::string id = info["id"];
    const std::string handle = info["handle"];
    EXPECT_EQ(handle, TestServer::Handle(id));
    EXPECT_NE(handle, id);
    ASSERT_TRUE(Server().Register(id, "5-3", 120));
    const json ranking = Server().Ranking();
    ASSERT_EQ(ranking.size(), 1u);
    EXPECT_EQ(ranking[0]["id"], handle) << "the id never leaves the player";
    EXPECT_EQ(Server().Get("home/ranking.json").body.find(id), std::string::npos);
    // The handle request and a rename answer the same handle.
    const Reply asked = Server().Post("home/player_handle.json", "id=" + id);
    ASSERT_EQ(asked.status, 200);
    EXPECT_EQ(asked.body, R"({"handle":")" + handle + R"("})");
    EXPECT_EQ(json::parse(Server().Rename(id, "もと").body)["handle"], handle);

    // Whoever reads the ranking holds the handle: it is no id.
    const std::string unknown = std::string(protocol::FinalRefusal::kUnknownId) + "\n";
    for (const auto& [endpoint, form] : std::vector<std::pair<std::string, std::string>>{
             {"home/update_player_name.json", "id=" + handle + "&name=pwned"},
             {"home/regist_if_new_record.json", "id=" + handle + "&chainAndN=5-3&score=999"},
             {"home/player_handle.json", "id=" + handle}}) {
        const Reply r = Server().Post(endpoint, form);
        EXPECT_EQ(r.status, protocol::FinalRefusal::kStatus) << endpoint;
        EXPECT_EQ(r.body, unknown) << endpoint;
    }
    EXPECT_EQ(Lines(Server().Ranking()),
              std::vector<std::string>{handle + " もと 5-3 120 unverified"});
}

TEST_P(Handles, AHandleIsStableAcrossRestartsWithTheSameKeyAndOtherUnderAnother) {
    const std::string id = Server().NewPlayer();
    ASSERT_TRUE(Server().Register(id, "4-2", 5));
    const std::string before = Server().Ranking()[0]["id"];
    {
        TestServer again(Store(), TestServer::Defaults());
        EXPECT_EQ(again.Ranking()[0]["id"], before);
    }
    RankingServer::Config other = TestServer::Defaults();
    other.handleKey = "another server's key";
    TestServer elsewhere(Store(), other);
    EXPECT_NE(elsewhere.Ranking()[0]["id"], before);
    EXPECT_EQ(elsewhere.Ranking()[0]["id"], PlayerHandles(other.handleKey).Of(id));
}

// Unverified rows under each rule: shown to all, shown to their player alone,
// or not taken.
class UnverifiedHidden : public StoreFixture {
protected:
    Unverified Rule() const override { return Unverified::Hide; }
};

TEST_P(UnverifiedHidden, AreKeptAndShownToTheirOwnPlayerAlone) {
    const std::string mine = Server().NewPlayer();
    const std::string other = Server().NewPlayer();
    const std::string replayed = Server().NewPlayer();
    ASSERT_TRUE(Server().Register(mine, "5-3", 300));
    // A verified row, as a replayed round makes it.
    ASSERT_EQ(Store().RegisterIfNewRecord(replayed, "5-3", 200, RoundCheck{true, false}),
              Registration::NewRecord);
    const std::string hm = TestServer::Handle(mine);
    const std::string hr = TestServer::Handle(replayed);
    EXPECT_EQ(Lines(Server().Ranking()),
              std::vector<std::string>{hr + " 名無し 5-3 200 verified"});
    EXPECT_EQ(Lines(RankingFor(Server(), other)),
              std::vector<std::string>{hr + " 名無し 5-3 200 verified"});
    // Its player sees the row in its place, by the score.
    EXPECT_EQ(Lines(RankingFor(Server(), mine)),
              (std::vector<std::string>{hm + " 名無し 5-3 300 unverified",
                                        hr + " 名無し 5-3 200 verified"}));
    // An unverified score never pushes a verified best out; a verified one
    // takes the place of an unverified best, however low.
    EXPECT_FALSE(Server().Register(replayed, "5-3", 900));
    EXPECT_EQ(Store().RegisterIfNewRecord(mine, "5-3", 10, RoundCheck{true, false}),
              Registration::NewRecord);
    EXPECT_EQ(Lines(Server().Ranking()),
              (std::vector<std::string>{hr + " 名無し 5-3 200 verified",
                                        hm + " 名無し 5-3 10 verified"}));
    // An id no player has sees the public ranking; a malformed one is refused.
    EXPECT_EQ(Lines(RankingFor(Server(), std::string(32, 'f'))).size(), 2u);
    EXPECT_EQ(Server().Post("home/ranking.json", "id=x").status, 400);
}

TEST_P(UnverifiedHidden, APlayersOwnRowsStandAtTheirRankAndFollowEveryWriteThatMovesThem) {
    // A full ranking of replayed rounds, 101 to 200.
    for (int score = 101; score <= 200; ++score) {
        ASSERT_EQ(Store().RegisterIfNewRecord(Server().NewPlayer(), "4-2", score,
                                              RoundCheck{true, false}),
                  Registration::NewRecord);
    }
    const std::vector<std::string> shown = Lines(Server().Ranking());
    ASSERT_EQ(shown.size(), 100u);
    const std::string mine = Server().NewPlayer();
    const std::string hm = TestServer::Handle(mine);
    // The public rows with the player's own ones put in at `at`, cut to 100.
    const auto with = [&](std::vector<std::pair<std::size_t, std::string>> own) {
        std::vector<std::string> lines = shown;
        for (const auto& [at, line] : own) {
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), hm + " " + line);
        }
        lines.resize(100);
        return lines;
    };
    EXPECT_EQ(Lines(RankingFor(Server(), mine)), shown);

    // After the public row of the same score, reached earlier; the last public row drops.
    ASSERT_TRUE(Server().Register(mine, "5-3", 150));
    const auto at150 = with({{51, "名無し 5-3 150 unverified"}});
    EXPECT_EQ(Lines(RankingFor(Server(), mine)), at150);
    // Tied with the last row shown, behind it: cut, as the public's would be.
    ASSERT_TRUE(Server().Register(mine, "6-4", 101));
    EXPECT_EQ(Lines(RankingFor(Server(), mine)), at150);
    EXPECT_EQ(Lines(Server().Ranking()), shown);
    // The player's next best shows in the next answer, and so does a rename.
    ASSERT_TRUE(Server().Register(mine, "5-3", 250));
    EXPECT_EQ(Lines(RankingFor(Server(), mine)), with({{0, "名無し 5-3 250 unverified"}}));
    ASSERT_EQ(Server().Rename(mine, "わたし").status, 200);
    EXPECT_EQ(Lines(RankingFor(Server(), mine)), with({{0, "わたし 5-3 250 unverified"}}));
    // A best written by another process shows within moments.
    auto other = Place().Open(Unverified::Hide);
    ASSERT_EQ(other->RegisterIfNewRecord(mine, "4-4", 260), Registration::NewRecord);
    const auto both =
        with({{0, "わたし 4-4 260 unverified"}, {1, "わたし 5-3 250 unverified"}});
    EXPECT_TRUE(WaitUntil([&] { return Lines(RankingFor(Server(), mine)) == both; }));
    // A replayed round in the place of the 250, too low to be shown, takes it away.
    ASSERT_EQ(Store().RegisterIfNewRecord(mine, "5-3", 50, RoundCheck{true, false}),
              Registration::NewRecord);
    EXPECT_EQ(Lines(RankingFor(Server(), mine)), with({{0, "わたし 4-4 260 unverified"}}));
    EXPECT_EQ(Lines(Server().Ranking()), shown);
}

TEST_P(UnverifiedHidden, PlayersOwnRowsBeyondWhatTheCacheHoldsAreAskedForOneByOne) {
    // More rows than the cached ranking carries, each its player's own.
    std::vector<std::string> ids;
    for (std::size_t i = 0; i <= RankingStore::kOwnRows; ++i) {
        char id[40];
        std::snprintf(id, sizeof(id), "%032zx", i + 1);
        ids.push_back(id);
        ASSERT_TRUE(Store().AddPlayer({id, "p"}));
        ASSERT_EQ(Store().RegisterIfNewRecord(id, "4-2", static_cast<int>(i % 500) + 1),
                  Registration::NewRecord);
    }
    EXPECT_TRUE(Server().Ranking().empty());
    for (const std::size_t i : {std::size_t{0}, RankingStore::kOwnRows}) {
        EXPECT_EQ(Lines(RankingFor(Server(), ids[i])),
                  std::vector<std::string>{TestServer::Handle(ids[i]) + " p 4-2 " +
                                           std::to_string(i % 500 + 1) + " unverified"});
    }
}

class UnverifiedAccepted : public StoreFixture {
protected:
    Unverified Rule() const override { return Unverified::Accept; }
};

TEST_P(UnverifiedAccepted, AreShownToEveryone) {
    const std::string id = Server().NewPlayer();
    ASSERT_TRUE(Server().Register(id, "4-2", 40));
    EXPECT_EQ(Lines(Server().Ranking()),
              std::vector<std::string>{TestServer::Handle(id) + " 名無し 4-2 40 unverified"});
    EXPECT_EQ(Server().Ranking(), RankingFor(Server(), id));
}

class UnverifiedRefused : public StoreFixture {
protected:
    Unverified Rule() const override { return Unverified::Refuse; }
};

TEST_P(UnverifiedRefused, AreRefusedForGoodAndNothingIsKept) {
    const std::string id = Server().NewPlayer();
    const Reply r =
        Server().Post("home/regist_if_new_record.json", "id=" + id + "&chainAndN=4-2&score=40");
    EXPECT_EQ(r.status, protocol::FinalRefusal::kStatus);
    EXPECT_EQ(std::count(r.body.begin(), r.body.end(), '\n'), 1) << r.body;
    EXPECT_TRUE(Server().Ranking().empty());
    EXPECT_TRUE(RankingFor(Server(), id).empty());
    EXPECT_TRUE(Store().OwnHiddenRows(id).empty());
}

// Review, through the code the subcommand runs, on the store a server uses.
class Reviewing : public StoreFixture {
protected:
    Unverified Rule() const override { return Unverified::Hide; }
    // Runs review with `words`; answers the exit status, and its output in `out`.
    int Run(const std::vector<std::string>& words, std::string& out) {
        std::ostringstream o;
        std::ostringstream e;
        const int status =
            Review(words, Store(), PlayerHandles(TestServer::kHandleKey), o, e);
        out = o.str() + e.str();
        return status;
    }
};

TEST_P(Reviewing, FlaggedRowsAreHiddenUntilApprovedAndReviewRemovesAndRenames) {
    const std::string bot = Server().NewPlayer();
    const std::string fair = Server().NewPlayer();
    ASSERT_EQ(Store().RegisterIfNewRecord(fair, "5-3", 100, RoundCheck{true, false}),
              Registration::NewRecord);
    const std::string hf = TestServer::Handle(fair);
    const std::string hb = TestServer::Handle(bot);
    const json fairOnly = Server().Ranking();
    ASSERT_EQ(Lines(fairOnly), std::vector<std::string>{hf + " 名無し 5-3 100 verified"});
    ASSERT_EQ(Store().RegisterIfNewRecord(bot, "5-3", 5000, RoundCheck{true, true}),
              Registration::NewRecord);
    ASSERT_EQ(Store().RegisterIfNewRecord(bot, "6-4", 7000, RoundCheck{true, true}),
              Registration::NewRecord);
    // Hidden from everyone, its own player too.
    EXPECT_EQ(Server().Ranking(), fairOnly);
    EXPECT_EQ(RankingFor(Server(), bot), fairOnly);

    std::string out;
    ASSERT_EQ(Run({}, out), 0);
    EXPECT_EQ(out, hb + " 6-4 7000 verified 名無し\n" + hb + " 5-3 5000 verified 名無し\n");
    ASSERT_EQ(Run({"approve", hb, "5-3"}, out), 0) << out;
    EXPECT_EQ(Lines(Server().Ranking()),
              (std::vector<std::string>{hb + " 名無し 5-3 5000 verified",
                                        hf + " 名無し 5-3 100 verified"}))
        << "an approval shows at once";
    ASSERT_EQ(Run({"remove", hb, "6-4"}, out), 0) << out;
    ASSERT_EQ(Run({}, out), 0);
    EXPECT_EQ(out, "review: no flagged rows\n");
    // An offensive name becomes the default one, the player named by handle.
    ASSERT_EQ(Server().Rename(bot, "ひどい").status, 200);
    ASSERT_EQ(Run({"rename", hb}, out), 0) << out;
    EXPECT_EQ(Server().Ranking()[0]["name"], std::string(protocol::PlayerName::kDefault));
    // A player's id names them as well; removing a row shows at once.
    ASSERT_EQ(Run({"remove", bot, "5-3"}, out), 0) << out;
    EXPECT_EQ(Server().Ranking(), fairOnly);
    // What names nothing says so, and changes nothing.
    EXPECT_EQ(Run({"approve", hf, "5-3"}, out), 1);
    EXPECT_NE(out.find("no flagged row"), std::string::npos) << out;
    EXPECT_EQ(Run({"remove", std::string(32, '0'), "5-3"}, out), 1);
    EXPECT_NE(out.find("no player has the handle"), std::string::npos) << out;
    EXPECT_EQ(Run({"approve", hb}, out), 2);
    EXPECT_EQ(Run({"delete", hb, "5-3"}, out), 2);
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    EXPECT_EQ(Server().Ranking(), fairOnly);
}

TILEBACK_ON_BOTH_STORES(Handles);
TILEBACK_ON_BOTH_STORES(UnverifiedHidden);
TILEBACK_ON_BOTH_STORES(UnverifiedAccepted);
TILEBACK_ON_BOTH_STORES(UnverifiedRefused);
TILEBACK_ON_BOTH_STORES(Reviewing);

} // namespace
} // namespace tileback::server::test
