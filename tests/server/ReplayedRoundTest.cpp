// SPDX-License-Identifier: MIT
// Rounds the server hands out and replays, on both stores: a round played
// from a handed-out seed and registered with its record is kept with the
// score its replay comes to and its record served; what a replay or the
// round id gives away is refused with nothing stored; a round outside a
// hand's limits is kept but not shown.

#include "PlayedRound.h"
#include "StoreFixture.h"

#include "protocol/Base64Url.h"
#include "replay/RoundMeasures.h"
#include "server/RankingService.h"
#include "server/Review.h"

#include <atomic>
#include <chrono>
#include <sstream>

namespace tileback::server::test {
namespace {

using nlohmann::json;
using protocol::RoundRecord;

// A handed-out round: its id and seed.
struct Handed {
    std::string roundId;
    std::uint64_t seed = 0;
};

// A short round keeps each replay short; the rules are those of a long one.
constexpr double kTimeLimit = 8.0;

class ReplayedRounds : public StoreFixture {
protected:
    // The server's clock, which the tests move on as a round's time passes.
    static std::atomic<std::int64_t>& Clock() {
        static std::atomic<std::int64_t> now{1'700'000'000'000};
        return now;
    }
    RankingServer::Config Config() const override {
        RankingServer::Config config = StoreFixture::Config();
        config.rounds.now = [] { return Clock().load(); };
        config.rounds.roundSeconds = kTimeLimit;
        // The built-in player aims at tiles' centres and moves on at once: a
        // program's play, which these limits leave unflagged unless a test
        // asks for the real ones.
        if (!RealLimits()) {
            config.rounds.flags.quickStarts = 1'000'000;
            config.rounds.flags.onCentre = 1'000'000;
        }
        return config;
    }
    virtual bool RealLimits() const { return false; }

    Handed HandOut(const std::string& id) {
        const Reply r = Server().Post("home/round.json", "id=" + id);
        EXPECT_EQ(r.status, 200) << r.body;
        const json answer = json::parse(r.body, nullptr, false);
        Handed h;
        h.roundId = answer.value("round_id", "");
        h.seed = std::stoull(answer.value("seed", "0"));
        return h;
    }
    // Plays the round as the game would, and lets its time pass on the server's clock.
    RoundRecord Play(const Handed& h, int chain = 4, int backNum = 2) {
        RoundRecord record = PlayRound(chain, backNum, h.seed, 1.0f, kTimeLimit);
        Clock() += static_cast<std::int64_t>(record.steps * record.stepSeconds * 1000.0) + 1000;
        return record;
    }
    Reply Register(const std::string& id, const std::string& chainAndN, int score,
                   const std::string& roundId, const RoundRecord& record) {
        return Server().Post("home/regist_if_new_record.json",
                             "id=" + id + "&chainAndN=" + chainAndN +
                                 "&score=" + std::to_string(score) + "&round_id=" + roundId +
                                 "&record=" + protocol::Base64Url::Encode(record.Encode()));
    }
    Reply RecordOf(const std::string& shownId, const std::string& chainAndN) {
        return Server().Get("home/round_record.json?id=" + shownId + "&chainAndN=" + chainAndN);
    }
};

TEST_P(ReplayedRounds, APlayedRoundIsKeptWithItsReplayedScoreAndItsRecordIsServed) {
    const std::string id = Server().NewPlayer();
    const Handed handed = HandOut(id);
    ASSERT_EQ(handed.roundId.size(), 64u);
    const RoundRecord record = Play(handed);
    ASSERT_GT(record.claimedScore, 0);
    const Reply r = Register(id, "4-2", record.claimedScore, handed.roundId, record);
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(r.body, R"({"is_new_record":true,"verified":true})");
    const json ranking = Server().Ranking();
    ASSERT_EQ(ranking.size(), 1u);
    EXPECT_EQ(ranking[0]["score"], std::to_string(record.claimedScore));
    const Reply kept = RecordOf(ranking[0]["id"], "4-2");
    ASSERT_EQ(kept.status, 200) << kept.body;
    const json answer = json::parse(kept.body);
    EXPECT_EQ(answer["chain_n"], "4-2");
    EXPECT_EQ(protocol::Base64Url::Decode(answer["record"].get<std::string>()), record.Encode());
    // The row shows the player's handle, and the record is found by it alone.
    EXPECT_EQ(ranking[0]["id"], TestServer::Handle(id));
    EXPECT_EQ(RecordOf(id, "4-2").status, 404);
    // No record of a setting the player has no verified best at.
    EXPECT_EQ(RecordOf(ranking[0]["id"], "5-3").status, 404);
    // A higher score registered without a record (an older game) leaves the
    // replayed best and its record as they are.
    EXPECT_FALSE(Server().Register(id, "4-2", record.claimedScore + 1));
    EXPECT_EQ(Server().Ranking()[0]["score"], std::to_string(record.claimedScore));
    EXPECT_EQ(RecordOf(ranking[0]["id"], "4-2").status, 200);
}

TEST_P(ReplayedRounds, WhatTheReplayOrTheRoundIdGivesAwayIsRefusedWithNothingStored) {
    const std::string id = Server().NewPlayer();
    const std::string other = Server().NewPlayer();
    const Handed handed = HandOut(id);
    const RoundRecord record = Play(handed);
    const int score = record.claimedScore;

    RoundRecord editedClaim = record;
    editedClaim.claimedScore = score + 500;
    RoundRecord otherScenes = record;
    otherScenes.sceneHash ^= 1;
    const RoundRecord otherSettings = PlayRound(5, 3, handed.seed, 1.0f, kTimeLimit);
    const Handed second = HandOut(id);
    const RoundRecord otherSeed = PlayRound(4, 2, second.seed, 1.0f, kTimeLimit);
    const RoundRecord shorter = PlayRound(4, 2, handed.seed, 1.0f, kTimeLimit / 2);
    RoundRecord longSteps = record;
    longSteps.stepSeconds = 0.5;

    const struct {
        const char* what;
        std::string id, chainAndN;
        int score;
        std::string roundId;
        RoundRecord record;
        int status;
        const char* says;
    } cases[] = {
        {"a score above the record's", id, "4-2", score + 500, handed.roundId, record, 400,
         "claims"},
        {"a record whose claim was edited", id, "4-2", score + 500, handed.roundId, editedClaim,
         400, "the round's record replays to"},
        {"another player's round", other, "4-2", score, handed.roundId, record, 403,
         "not a round this server handed to this player"},
        {"a round id not made here", id, "4-2", score, std::string(64, 'a'), record, 403,
         "not a round this server handed"},
        {"settings other than the record's", id, "5-3", score, handed.roundId, record, 400,
         "played at 4-2, registered as 5-3"},
        {"a record of other settings", id, "4-2", otherSettings.claimedScore, handed.roundId,
         otherSettings, 400, "played at 5-3"},
        {"unknown scene data", id, "4-2", score, handed.roundId, otherScenes, 422,
         "which this server does not know"},
        {"a round played from another seed", id, "4-2", otherSeed.claimedScore, handed.roundId,
         otherSeed, 400, "not the one handed out"},
        {"a round of another time limit", id, "4-2", shorter.claimedScore, handed.roundId, shorter,
         400, "the ranking takes rounds of 8 s"},
        {"steps the game does not take", id, "4-2", score, handed.roundId, longSteps, 400,
         "which the game does not take"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Reply r = Register(c.id, c.chainAndN, c.score, c.roundId, c.record);
        EXPECT_EQ(r.status, c.status) << r.body;
        EXPECT_NE(r.body.find(c.says), std::string::npos) << r.body;
        EXPECT_EQ(std::count(r.body.begin(), r.body.end(), '\n'), 1) << r.body;
    }
    // Bytes that are no record, or only half of the pair.
    const std::string form = "id=" + id + "&chainAndN=4-2&score=" + std::to_string(score);
    for (const auto& [tail, says] : std::vector<std::pair<std::string, std::string>>{
             {"&round_id=" + handed.roundId + "&record=AAAA", "record: "},
             {"&round_id=" + handed.roundId + "&record=a+b", "not base64url"},
             {"&round_id=" + handed.roundId, "missing field: record"}}) {
        const Reply r = Server().Post("home/regist_if_new_record.json", form + tail);
        EXPECT_EQ(r.status, 400) << tail;
        EXPECT_NE(r.body.find(says), std::string::npos) << r.body;
    }
    EXPECT_EQ(Server().Ranking(), json::array());

    // The round itself still registers, once.
    EXPECT_EQ(Register(id, "4-2", score, handed.roundId, record).status, 200);
    const Reply again = Register(id, "4-2", score, handed.roundId, record);
    EXPECT_EQ(again.status, 409) << again.body;
    EXPECT_NE(again.body.find("registered already"), std::string::npos) << again.body;
    // A round registered after its time is refused, though never used.
    Clock() += 31 * 60 * 1000;
    const Reply late = Register(id, "4-2", otherSeed.claimedScore, second.roundId, otherSeed);
    EXPECT_EQ(late.status, 410) << late.body;
    EXPECT_NE(late.body.find("expired"), std::string::npos) << late.body;
    ASSERT_EQ(Server().Ranking().size(), 1u);
    EXPECT_EQ(Server().Ranking()[0]["score"], std::to_string(score));
}

TEST_P(ReplayedRounds, ARoundRegisteredSoonerThanItLastsIsKeptButNotShown) {
    const std::string id = Server().NewPlayer();
    const Handed handed = HandOut(id);
    const RoundRecord record = PlayRound(4, 2, handed.seed, 1.0f, kTimeLimit);
    // No time has passed on the server's clock since the round was handed out.
    const Reply r = Register(id, "4-2", record.claimedScore, handed.roundId, record);
    EXPECT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(Server().Ranking(), json::array());
    EXPECT_EQ(RecordOf(TestServer::Handle(id), "4-2").status, 404);
    EXPECT_NE(Server().LogText().find("flagged: registered 0.0 s after it was handed out"),
              std::string::npos)
        << Server().LogText();
}

class FlaggedRounds : public ReplayedRounds {
protected:
    bool RealLimits() const override { return true; }
};

TEST_P(FlaggedRounds, AProgramsPlayIsKeptButNotShownAndTheLogSaysWhy) {
    const std::string player = Server().NewPlayer();
    const std::string human = Server().NewPlayer();
    // Another player's row, shown all along.
    ASSERT_TRUE(Server().Register(human, "6-4", 10));
    const Handed handed = HandOut(player);
    const RoundRecord record = Play(handed);
    const Reply r = Register(player, "4-2", record.claimedScore, handed.roundId, record);
    EXPECT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(r.body, R"({"is_new_record":true,"verified":true})");
    const json ranking = Server().Ranking();
    ASSERT_EQ(ranking.size(), 1u);
    EXPECT_EQ(ranking[0]["id"], TestServer::Handle(human));
    const std::string log = Server().LogText();
    EXPECT_NE(log.find("flagged: "), std::string::npos) << log;
    EXPECT_NE(log.find("positions exactly on tile centres"), std::string::npos) << log;
    EXPECT_EQ(RecordOf(TestServer::Handle(player), "4-2").status, 404);

    // Review lists it, and once approved the ranking shows it with its record.
    std::ostringstream out;
    std::ostringstream err;
    const PlayerHandles handles(TestServer::kHandleKey);
    ASSERT_EQ(Review({}, Store(), handles, out, err), 0) << err.str();
    EXPECT_NE(out.str().find(TestServer::Handle(player) + " 4-2 " +
                             std::to_string(record.claimedScore)),
              std::string::npos)
        << out.str();
    ASSERT_EQ(Review({"approve", TestServer::Handle(player), "4-2"}, Store(), handles, out, err), 0)
        << err.str();
    const json shown = Server().Ranking();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0]["id"], TestServer::Handle(player));
    EXPECT_EQ(shown[0]["score"], std::to_string(record.claimedScore));
    EXPECT_EQ(RecordOf(TestServer::Handle(player), "4-2").status, 200);
}

// The built-in player presses on and slides to each tile's centre, one tile
// a move, 0.12 s apart, and lifts for 0.1 s before each new pattern: what
// the measures see of it, at limits on either side of its pace.
TEST(RoundMeasuresOfTheBuiltInPlayer, SeeItsPaceAndItsAim) {
    const RoundRecord record = PlayRound(4, 2, 5, 1.0f, kTimeLimit);
    const std::optional<RoundMeasures> human = MeasureRound(record, GameScenes());
    ASSERT_TRUE(human.has_value());
    EXPECT_EQ(human->score, record.claimedScore);
    EXPECT_NEAR(human->seconds, record.steps / 60.0, 1e-9);
    EXPECT_GT(human->starts, 5);
    EXPECT_LE(human->quickStarts, 1) << "it pauses 0.22 s between patterns";
    EXPECT_EQ(human->jumps, 0);
    EXPECT_GT(human->positions, human->starts);
    EXPECT_EQ(human->onCentre, human->positions);

    HumanLimits strict;
    strict.quickStartSeconds = 0.3;
    strict.jumpTiles = 0.5;
    const std::optional<RoundMeasures> measured = MeasureRound(record, GameScenes(), strict);
    ASSERT_TRUE(measured.has_value());
    EXPECT_GE(measured->quickStarts, measured->starts - 1);
    // Every slide moves a tile in one step.
    EXPECT_GT(measured->jumps, measured->starts);
}

TEST(FlagLimitsTable, EachLimitIsCrossedOnlyPastItsCount) {
    const FlagLimits limits;
    RoundMeasures human;
    human.seconds = 60.0;
    human.quickStarts = limits.quickStarts;
    human.jumps = limits.jumps;
    human.onCentre = limits.onCentre;
    std::string why;
    EXPECT_FALSE(RankingService::Flagged(human, limits, 61.0, why)) << why;
    const struct {
        const char* what;
        void (*change)(RoundMeasures&);
        double handedOutSeconds;
        const char* says;
    } cases[] = {
        {"quick starts", [](RoundMeasures& m) { ++m.quickStarts; }, 61.0,
         "patterns begun within 150 ms"},
        {"jumps", [](RoundMeasures& m) { ++m.jumps; }, 61.0, "steps moving over 3 tiles"},
        {"centres", [](RoundMeasures& m) { ++m.onCentre; }, 61.0, "exactly on tile centres"},
        {"too soon", [](RoundMeasures&) {}, 59.5, "registered 59.5 s after it was handed out"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RoundMeasures m = human;
        c.change(m);
        EXPECT_TRUE(RankingService::Flagged(m, limits, c.handedOutSeconds, why));
        EXPECT_NE(why.find(c.says), std::string::npos) << why;
    }
}

TILEBACK_ON_BOTH_STORES(ReplayedRounds);
TILEBACK_ON_BOTH_STORES(FlaggedRounds);

} // namespace
} // namespace tileback::server::test
