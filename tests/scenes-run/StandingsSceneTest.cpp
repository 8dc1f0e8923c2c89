// SPDX-License-Identifier: MIT
// Where the player stands, in the real scenes against the real ranking
// server: the Ranking scene's setting buttons and tabs, the player's own
// row found below the first hundred and "You: #115 of 121", and the result
// screen's "Better than 45 % of players at 5·3" (nothing while the server
// cannot be reached).

#include "GameRun.h"

#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Text.h"
#include "records/LocalData.h"
#include "records/LocalStorage.h"
#include "scenes/RankRecord.h"
#include "scenes/RankingGUI.h"
#include "scenes/ResultSceneUI.h"
#include "support/RankingServerProcess.h"

#include <httplib.h>
#include <nlohmann/json.hpp>
#include <gtest/gtest.h>

namespace tileback::testing {
namespace {

// Talks to the server as other players' games would.
class Players {
public:
    explicit Players(const std::string& baseUrl) {
        const auto hostStart = baseUrl.find("//") + 2;
        const auto pathStart = baseUrl.find('/', hostStart);
        const std::string host = baseUrl.substr(hostStart, pathStart - hostStart);
        client_ = std::make_unique<httplib::Client>(host.substr(0, host.find(':')),
                                                    std::stoi(host.substr(host.find(':') + 1)));
        base_ = baseUrl.substr(pathStart);
    }
    // A new player named `name` with these bests; answers the id.
    std::string Add(const std::string& name,
                    const std::vector<std::pair<std::string, int>>& bests) {
        const auto made = client_->Get(base_ + "home/create_player_id.json");
        EXPECT_TRUE(made && made->status == 200);
        const std::string id = nlohmann::json::parse(made->body).at("id");
        Post("home/update_player_name.json", "id=" + id + "&name=" + name);
        for (const auto& [setting, score] : bests) {
            Post("home/regist_if_new_record.json",
                 "id=" + id + "&chainAndN=" + setting + "&score=" + std::to_string(score));
        }
        return id;
    }

private:
    void Post(const std::string& endpoint, const std::string& form) {
        const auto r =
            client_->Post(base_ + endpoint, form, "application/x-www-form-urlencoded");
        EXPECT_TRUE(r && r->status == 200) << endpoint << ": " << (r ? r->body : "no answer");
    }
    std::unique_ptr<httplib::Client> client_;
    std::string base_;
};

void StoreIdentity(const std::string& dir, const std::string& id, const std::string& name) {
    platform::Engine earlier;
    LocalStorage::SetDataDirectory(earlier, dir);
    LocalData::SetPlayerInfo(earlier, JsonModel::PlayerInfo{name, id});
}

struct Standings : ::testing::Test {
    platform::testing::TempDirectory serverDir{"tileback-standings-server"};
    platform::testing::TempDirectory data{"tileback-standings-data"};
    // The other players register as an older client does, without a round
    // the server could replay: shown all the same.
    platform::testing::RankingServerProcess server{
        TILEBACK_RANKING_BINARY, serverDir.Path().string(), {"--unverified", "accept"}};
};

std::vector<std::string> Column(const RankingGUI& gui, platform::Text* RankRecord::*text) {
    std::vector<std::string> out;
    for (platform::GameObject* row : gui.rankingTableContents) {
        out.push_back((row->GetComponent<RankRecord>()->*text)->text);
    }
    return out;
}

TEST_F(Standings, TheRankingSceneListsOneSettingWithThePlayersRowsBelowTheFirstHundred) {
    Players others(server.BaseUrl());
    // 120 others at 5-3 with scores 1200 down to 10 (the player's 150 ranks
    // 115th), and one at 4-2.
    for (int i = 0; i < 120; ++i) {
        others.Add("p" + std::to_string(i), {{"5-3", 1200 - 10 * i}});
    }
    others.Add("solo", {{"4-2", 90}});
    const std::string me = others.Add("me", {{"5-3", 1200 - 10 * 114 + 5}});
    StoreIdentity(data.Path().string(), me, "me");

    GameRun run({.scene = "Ranking", .dataDir = data.Path().string(), .baseUrl = server.BaseUrl()});
    auto* gui = run.Engine().scenes.FindObjectOfType<RankingGUI>();
    ASSERT_NE(gui, nullptr);
    // At the start, every setting's first rows, as ever.
    ASSERT_TRUE(run.RunPacedUntil([&] { return gui->rankingTableContents.size() == 100; }, 10));
    EXPECT_EQ(gui->titleText->text, "Top 100");
    EXPECT_FALSE(gui->periodTabs->ActiveSelf());
    run.Play("0 tap ShowButton\n1.2 tap Setting 5-3\n");
    ASSERT_TRUE(run.RunPacedUntil([&] { return gui->youText->text == "You: #115 of 121"; }, 15));
    EXPECT_EQ(gui->ChosenSetting(), "5-3");
    EXPECT_EQ(gui->titleText->text, "5\u00B73 all time");
    EXPECT_TRUE(gui->periodTabs->ActiveSelf());
    // The first hundred, a gap, then ranks 110 to 120 with the player's in yellow.
    const auto ranks = Column(*gui, &RankRecord::rankTextUI);
    ASSERT_EQ(ranks.size(), 100u + 1u + 11u);
    EXPECT_EQ(ranks[0], "1");
    EXPECT_EQ(ranks[99], "100");
    EXPECT_EQ(ranks[100], "...");
    EXPECT_EQ(ranks[101], "110");
    EXPECT_EQ(ranks[111], "120");
    const auto names = Column(*gui, &RankRecord::nameTextUI);
    EXPECT_EQ(names[106], "me");
    for (std::size_t i = 0; i < gui->rankingTableContents.size(); ++i) {
        const auto* row = gui->rankingTableContents[i]->GetComponent<RankRecord>();
        EXPECT_EQ(row->socreTextUI->color == RankRecord::kSelfColor, i == 106) << "row " << i;
        // No best here was replayed, so no row is marked; every row but the
        // gap offers its best to watch.
        EXPECT_FALSE(row->verifiedMarkUI->Object().ActiveSelf()) << "row " << i;
        EXPECT_EQ(row->watchTextUI->Object().Parent()->ActiveSelf(), i != 100) << "row " << i;
    }
    // The table is scrolled to show the player's row.
    auto* scroll = run.Engine().scenes.Find("RankingScroll")->GetComponent<platform::ScrollView>();
    auto* view = run.Engine().scenes.Find("RankingScroll")->GetComponent<platform::RectTransform>();
    auto* mine = gui->rankingTableContents[106]->GetComponent<platform::RectTransform>();
    ASSERT_TRUE(run.RunPacedUntil([&] { return scroll->ScrollOffset() > 0.0f; }, 5));
    const float top = -mine->AnchoredPosition().y - scroll->ScrollOffset();
    EXPECT_GE(top, 0.0f);
    EXPECT_LE(top + mine->Size().y, view->Size().y);
    // The chosen button is lit, the others not.
    auto color = [&](const char* name) {
        return run.Engine().scenes.Find(name)->GetComponent<platform::Image>()->color;
    };
    EXPECT_NE(color("Setting 5-3"), color("Setting All"));
    EXPECT_EQ(color("Setting 4-2"), color("Setting All"));

    // This week's ranking holds the same bests, all registered this week.
    run.Play("0 tap Period week\n");
    ASSERT_TRUE(run.RunPacedUntil([&] { return gui->ChosenPeriod() == "week"; }, 5));
    EXPECT_EQ(gui->titleText->text, "5\u00B73 this week");
    ASSERT_TRUE(run.RunPacedUntil([&] { return gui->youText->text == "You: #115 of 121"; }, 15));

    // A setting the player has not played: its rows, and no place.
    run.Play("0 tap Setting 4-2\n");
    ASSERT_TRUE(run.RunPacedUntil(
        [&] { return gui->youText->text == "You: not ranked at 4\u00B72 this week"; }, 15));
    EXPECT_EQ(Column(*gui, &RankRecord::nameTextUI), std::vector<std::string>{"solo"});
    // Back to every setting: the first rows of all of them again.
    run.Play("0 tap Setting All\n");
    ASSERT_TRUE(run.RunPacedUntil([&] { return gui->rankingTableContents.size() == 100; }, 10));
    EXPECT_EQ(gui->titleText->text, "Top 100");
}

TEST_F(Standings, TheResultScreenSaysWhereTheScoreStandsAmongItsSettingsPlayers) {
    Players others(server.BaseUrl());
    for (int i = 1; i <= 10; ++i) {
        others.Add("p" + std::to_string(i), {{"5-3", 100 * i}});
    }
    // The player's own best stays above the round's, so the round's
    // registration changes no count, whenever it lands.
    const std::string me = others.Add("me", {{"5-3", 2000}});
    StoreIdentity(data.Path().string(), me, "me");
    GameRun run({.scene = "Result",
                 .sets = {{"Score", "550"}, {"Chain", "5"}, {"BackNum", "3"}},
                 .dataDir = data.Path().string(),
                 .baseUrl = server.BaseUrl()});
    auto* percentile = run.Engine().scenes.Find("PercentileText")->GetComponent<platform::Text>();
    // 5 of the 11 bests at 5-3 are lower than 550.
    ASSERT_TRUE(run.RunPacedUntil([&] { return !percentile->text.empty(); }, 15));
    EXPECT_EQ(percentile->text, "Better than 45 % of players at 5\u00B73");
}

TEST(StandingsOffline, TheResultScreenSaysNothingOfPlayersWhileTheServerCannotBeReached) {
    GameRun run({.scene = "Result", .sets = {{"Score", "550"}, {"Chain", "5"}, {"BackNum", "3"}}});
    auto* percentile = run.Engine().scenes.Find("PercentileText")->GetComponent<platform::Text>();
    const auto failed = [&] {
        for (const auto& e : run.TraceOf("outcome")) {
            if (e["path"] == "home/percentile.json" && !e["ok"].get<bool>()) {
                return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(run.RunPacedUntil(failed, 15));
    EXPECT_EQ(percentile->text, "");
    EXPECT_EQ(ResultSceneUI::PercentileWords(73, "5-3"), "Better than 73 % of players at 5\u00B73");
}

} // namespace
} // namespace tileback::testing
