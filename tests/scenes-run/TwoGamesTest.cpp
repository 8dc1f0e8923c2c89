// SPDX-License-Identifier: MIT
#include "GameRun.h"

#include "board/BackgroundPatternStore.h"
#include "records/API.h"
#include "records/LocalData.h"
#include "records/LocalStorage.h"
#include "records/ScoreRegistrations.h"
#include "support/HttpTestServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace tileback::testing {
namespace {

using platform::testing::FileBytes;
using platform::testing::HttpTestServer;

// The bodies of the requests `server` saw for one endpoint, in order.
std::vector<std::string> Bodies(const HttpTestServer& server, const std::string& relative) {
    std::vector<std::string> bodies;
    for (const auto& r : server.Requests()) {
        if (r.path == HttpTestServer::PathOf(relative)) {
            bodies.push_back(r.body);
        }
    }
    return bodies;
}

// The paths of the "request" events in a run's trace, in order.
std::vector<std::string> TracedRequests(GameRun& run) {
    std::vector<std::string> paths;
    for (auto& e : run.TraceOf("request")) {
        paths.push_back(e["path"].get<std::string>());
    }
    return paths;
}

// A ranking server that issues `id` and takes every registration.
void Serve(HttpTestServer& server, const std::string& id) {
    server.Answer([id](const httplib::Request& request, httplib::Response& response) {
        if (request.path == HttpTestServer::PathOf("home/create_player_id.json")) {
            response.set_content(R"({"name":"Guest","id":")" + id + R"("})", "application/json");
        } else {
            response.set_content(R"({"is_new_record":true})", "application/json");
        }
    });
}

// Two whole games in one process, each on its own engine with its own data
// directory and ranking server, their frames interleaved: each result screen
// raises its own best score and registers with its own server under its own
// player id (one stored before, one obtained from its server), and each
// engine keeps its own scene-shared store and singletons. Neither sees
// anything of the other's.
TEST(TwoGames, SideBySideNeitherSeesTheOthersDataBaseUrlOrSingletons) {
    HttpTestServer serverA;
    HttpTestServer serverB;
    Serve(serverA, "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa");
    Serve(serverB, "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb");
    platform::testing::TempDirectory dataA("tileback-two-a");
    platform::testing::TempDirectory dataB("tileback-two-b");
    {
        platform::Engine earlier;
        LocalStorage::SetDataDirectory(earlier, dataA.Path().string());
        LocalData::SetPlayerInfo(earlier, JsonModel::PlayerInfo{"Ann", "ann-id"});
    }

    GameRun a({.scene = "Result",
               .sets = {{"Score", "50"}, {"Chain", "5"}, {"BackNum", "3"}},
               .seed = 3,
               .dataDir = dataA.Path().string(),
               .baseUrl = serverA.BaseUrl()});
    GameRun b({.scene = "Result",
               .sets = {{"Score", "7"}},
               .seed = 4,
               .dataDir = dataB.Path().string(),
               .baseUrl = serverB.BaseUrl()});
    EXPECT_EQ(API::HostName(a.Engine()), serverA.BaseUrl());
    EXPECT_EQ(API::HostName(b.Engine()), serverB.BaseUrl());

    // Frames of the two in turn, paced so that the transfers keep up, until
    // both registrations are done (at most 20 s of game time).
    auto pending = [](GameRun& run) {
        return ScoreRegistrations::Instance(run.Engine()).Pending();
    };
    for (int frame = 0; frame < 20 * 60 && (pending(a) > 0 || pending(b) > 0); ++frame) {
        a.Frames(1);
        b.Frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(pending(a), 0u);
    ASSERT_EQ(pending(b), 0u);

    // Each server heard its own game alone.
    EXPECT_EQ(Bodies(serverA, "home/regist_if_new_record.json"),
              std::vector<std::string>{"id=ann-id&chainAndN=5-3&score=50"});
    EXPECT_TRUE(Bodies(serverA, "home/create_player_id.json").empty()) << "A had an id stored";
    EXPECT_EQ(Bodies(serverB, "home/create_player_id.json").size(), 1u);
    EXPECT_EQ(Bodies(serverB, "home/regist_if_new_record.json"),
              std::vector<std::string>{"id=bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb&chainAndN=-&score=7"});
    // A's game was at one of the menu's settings, so its result screen also
    // asked where its score stands; B's had none.
    EXPECT_EQ(TracedRequests(a), (std::vector<std::string>{"home/regist_if_new_record.json",
                                                           "home/percentile.json"}));
    EXPECT_EQ(TracedRequests(b), (std::vector<std::string>{"home/create_player_id.json",
                                                           "home/regist_if_new_record.json"}));

    // Each data file is its own engine's, in its own directory.
    EXPECT_EQ(LocalData::BestScore(a.Engine()), "50");
    EXPECT_EQ(LocalData::BestScore(b.Engine()), "7");
    EXPECT_EQ(LocalData::PlayerInfo(a.Engine()), (JsonModel::PlayerInfo{"Ann", "ann-id"}));
    EXPECT_EQ(LocalData::PlayerInfo(b.Engine()), (JsonModel::PlayerInfo{"Guest", "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"}));
    EXPECT_EQ(LocalStorage::Of(a.Engine()).StoragePath(), dataA / "storage/data");
    EXPECT_EQ(LocalStorage::Of(b.Engine()).StoragePath(), dataB / "storage/data");
    const std::string mark = "\xEF\xBB\xBF";
    EXPECT_EQ(FileBytes(dataA / "storage/data"),
              mark + R"({"bestScore":"50","playerInfo":{"name":"Ann","id":"ann-id"}})");
    EXPECT_EQ(FileBytes(dataB / "storage/data"),
              mark + R"({"bestScore":"7","playerInfo":{"name":"Guest","id":"bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"}})");

    // Each engine has its own scene-shared store and singletons.
    EXPECT_EQ(Storage::Get(a.Engine(), "Chain"), "5");
    EXPECT_EQ(Storage::Get(b.Engine(), "Chain"), std::nullopt);
    Storage::Set(b.Engine(), "Chain", "4");
    EXPECT_EQ(Storage::Get(a.Engine(), "Chain"), "5");
    EXPECT_EQ(&Storage::Instance(a.Engine()).GetEngine(), &a.Engine());
    EXPECT_EQ(&Storage::Instance(b.Engine()).GetEngine(), &b.Engine());
    EXPECT_EQ(&ScoreRegistrations::Instance(b.Engine()).GetEngine(), &b.Engine());
    BackgroundPatternStore& patternsA = BackgroundPatternStore::Instance(a.Engine());
    BackgroundPatternStore& patternsB = BackgroundPatternStore::Instance(b.Engine());
    EXPECT_EQ(&patternsA.GetEngine(), &a.Engine());
    EXPECT_EQ(&patternsB.GetEngine(), &b.Engine());
    EXPECT_NE(&BackgroundPatternStore::GetPatterns(a.Engine()),
              &BackgroundPatternStore::GetPatterns(b.Engine()));
}

} // namespace
} // namespace tileback::testing
