// SPDX-License-Identifier: MIT
#include "GameRun.h"

#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "records/LocalData.h"
#include "records/LocalStorage.h"
#include "records/PlayerHandle.h"
#include "scenes/RankRecord.h"
#include "scenes/RankingGUI.h"
#include "records/ScoreRegistrations.h"
#include "support/HttpTestServer.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tileback::testing {
namespace {

using platform::testing::HttpTestServer;

// Requests the server saw for one endpoint.
std::vector<platform::testing::SeenRequest> Seen(const HttpTestServer& server,
                                                 const std::string& relative) {
    // Copies each request whose path is that of `relative`, so a caller can count them or look
    // into bodies and methods after the server has moved on. The list covers the server's whole
    // life, not the time since the last call.
    std::vector<platform::testing::SeenRequest> out;
    for (auto& r : server.Requests()) {
        if (r.path == HttpTestServer::PathOf(relative)) {
            out.push_back(r);
        }
    }
    return out;
}

// The game time of each request the trace shows for `path`.
std::vector<double> RequestTimes(GameRun& run, const std::string& path) {
    // The times come from the game's own trace, not from the server, so they are there even when
    // nothing answers the request. The trace is matched by the relative path, without the PathOf
    // that Seen needs.
    std::vector<double> times;
    for (auto& e : run.TraceOf("request")) {
        if (e["path"] == path) {
            times.push_back(e["t"].get<double>());
        }
    }
    return times;
}

// Stores an identity in the data file under `dir`, as an earlier run would have.
void StoreIdentity(const std::string& dir, const std::string& id, const std::string& name) {
    // An engine of its own, gone when the function returns: the run under test shares nothing with
    // it but the data file. The directory has to be set before the identity is stored, as it
    // decides where the identity goes.
    platform::Engine earlier;
    LocalStorage::SetDataDirectory(earlier, dir);
    // PlayerInfo takes the name first and the id second, the other way round from this function's
    // parameters.
    LocalData::SetPlayerInfo(earlier, JsonModel::PlayerInfo{name, id});
}

// Gives each test a server and a data directory of its own. A GameRun made in a test body, or held
// by a derived fixture, is destroyed before these two, so the game never outlives the server it
// talks to or the files it writes.
struct Online : ::testing::Test {
    HttpTestServer server;
    platform::testing::TempDirectory data{"tileback-online"};
};

// The server fails every request until the answer is changed near the end. The series of attempts
// thus has to outlive the Result scene that began it, keep its pace and its content, and stop at
// the first success.
TEST_F(Online, AFailedRegistrationIsRetriedEveryThreeSecondsAfterTheSceneIsLeftUntilOneSucceeds) {
    StoreIdentity(data.Path().string(), "p1", "Me");
    server.Answer(500, "{}");
    GameRun run({.scene = "Result",
                 .sets = {{"Score", "50"}, {"Chain", "5"}, {"BackNum", "3"}},
                 .dataDir = data.Path().string(),
                 .baseUrl = server.BaseUrl()});
    // Two requests seen while the Result scene is still up show that retrying has begun before the
    // scene is left.
    ASSERT_TRUE(run.RunPacedUntil(
        [&] { return Seen(server, "home/regist_if_new_record.json").size() >= 2; }, 10));
    run.Play("0 tap ReturnButton\n");
    ASSERT_TRUE(
        run.RunPacedUntil([&] { return run.Engine().scenes.Current()->Name() == "Title"; }, 2));
    // Other settings chosen meanwhile change nothing of this game's series.
    Storage::Set(run.Engine(), "Chain", "4");
    Storage::Set(run.Engine(), "BackNum", "2");
    // The count is a total, so four means at least two more than the two awaited above, with the
    // scene gone or going.
    ASSERT_TRUE(run.RunPacedUntil(
        [&] { return Seen(server, "home/regist_if_new_record.json").size() >= 4; }, 12));
    for (const auto& r : Seen(server, "home/regist_if_new_record.json")) {
        // The body joins Chain and BackNum with a hyphen: 5 and 3 give 5-3. Attempts made after
        // the store holds 4 and 2 must still say 5-3, so the values have to be fixed when the
        // series starts.
        EXPECT_EQ(r.body, "id=p1&chainAndN=5-3&score=50");
        EXPECT_EQ(r.method, "POST");
    }
    // Each attempt 3 s after the failure of the one before: never sooner.
    const auto times = RequestTimes(run, "home/regist_if_new_record.json");
    // Starts at 1 because a gap needs an earlier request. The 1e-6 allows for rounding in the
    // traced times.
    for (std::size_t i = 1; i < times.size(); ++i) {
        EXPECT_GE(times[i] - times[i - 1], 3.0 - 1e-6);
    }
    server.Answer(200, R"({"is_new_record":true})");
    ASSERT_TRUE(run.RunPacedUntil(
        [&] { return ScoreRegistrations::Instance(run.Engine()).Pending() == 0; }, 10));
    // Counted only once nothing is pending, so no attempt is under way. The 7 s that follow are
    // longer than two 3 s intervals, and a series still alive would raise the count.
    const std::size_t sent = Seen(server, "home/regist_if_new_record.json").size();
    run.PacedWait(7.0);
    EXPECT_EQ(Seen(server, "home/regist_if_new_record.json").size(), sent)
        << "the series has ended";
}

TEST_F(Online, WithoutAPlayerIdTheRegistrationFirstObtainsOne) {
    // One handler serves both steps: the id request gets a new identity, and whatever else comes
    // gets a registration answer. That answer says the score is no new record, which must end the
    // series just as a record does.
    server.Answer([](const httplib::Request& request, httplib::Response& response) {
        if (request.path == HttpTestServer::PathOf("home/create_player_id.json")) {
            response.set_content(R"({"name":"Guest","id":"f0000000000000000000000000000001"})", "application/json");
        } else {
            response.set_content(R"({"is_new_record":false})", "application/json");
        }
    });
    // Only Score is set. Chain and BackNum are absent, so both sides of the hyphen in the expected
    // body are empty.
    GameRun run({.scene = "Result",
                 .sets = {{"Score", "7"}},
                 .dataDir = data.Path().string(),
                 .baseUrl = server.BaseUrl()});
    ASSERT_TRUE(run.RunPacedUntil(
        [&] { return ScoreRegistrations::Instance(run.Engine()).Pending() == 0; }, 10));
    auto registrations = Seen(server, "home/regist_if_new_record.json");
    // Has to stop the test on failure, since the next line reads the first element.
    ASSERT_EQ(registrations.size(), 1u);
    EXPECT_EQ(registrations[0].body, "id=f0000000000000000000000000000001&chainAndN=-&score=7")
        << "absent settings add nothing";
    ASSERT_TRUE(LocalData::PlayerInfo(run.Engine()));
    EXPECT_EQ(LocalData::PlayerInfo(run.Engine())->id, "f0000000000000000000000000000001");
    EXPECT_EQ(LocalData::BestScore(run.Engine()), "7") << "the screen's own work went on";
}

TEST_F(Online, AnIdAnswerWithoutAnIdIsNeverStored) {
    // Every endpoint gets this same successful answer, so only the empty id can make the game turn
    // it down.
    server.Answer(200, R"({"name":"Guest","id":""})");
    GameRun run({.scene = "Result", .dataDir = data.Path().string(), .baseUrl = server.BaseUrl()});
    // A second request for an id shows that the first answer was handled and taken for a failure.
    // Only after that does it mean something that no identity is stored and no registration was
    // sent.
    ASSERT_TRUE(run.RunPacedUntil(
        [&] { return Seen(server, "home/create_player_id.json").size() >= 2; }, 10));
    EXPECT_FALSE(LocalData::PlayerInfo(run.Engine()));
    EXPECT_TRUE(Seen(server, "home/regist_if_new_record.json").empty());
}

// The ranking scene against a server that lists `rows`.
struct RankingScene : Online {
    // Has to be filled before Start, which hands a copy to the server; later changes reach the
    // server only through Serve.
    nlohmann::json rows = nlohmann::json::array();
    // Held by pointer so that a test can first store an identity or set up the server, and then
    // start the game, with Start or with settings of its own.
    std::unique_ptr<GameRun> run;

    void Start() {
        // The handler is in place before the game exists, so the scene's very first request
        // already finds it.
        Serve(rows);
        run = std::make_unique<GameRun>(GameRun::Settings{
            .scene = "Ranking", .dataDir = data.Path().string(), .baseUrl = server.BaseUrl()});
    }
    // Answers the ranking with `rows` from now on (the handler keeps its own copy).
    void Serve(nlohmann::json list) {
        server.Answer(
            [rows = std::move(list)](const httplib::Request& request, httplib::Response& response) {
                if (request.path == HttpTestServer::PathOf("home/ranking.json")) {
                    response.set_content(rows.dump(), "application/json");
                } else if (request.path == HttpTestServer::PathOf("home/create_player_id.json")) {
                    response.set_content(R"({"name":"Guest","id":"e0000000000000000000000000000002"})", "application/json");
                } else {
                    // Reached by every other path, a rename among them. The answer has an id but
                    // no handle, so a request for a handle gets none from it.
                    response.set_content(R"({"name":"X","id":"5e1f0000000000000000000000000003"})", "application/json");
                }
            });
    }
    // Looked up afresh at each call, so it follows a reload of the scene. The result is
    // dereferenced at once: call it only while the Ranking scene is loaded.
    RankingGUI& Gui() { return *run->Engine().scenes.FindObjectOfType<RankingGUI>(); }
    std::size_t Fetches() { return Seen(server, "home/ranking.json").size(); }
    // Waits until `n` ranking requests have had their outcome.
    void WaitForFetches(std::size_t n) {
        // Counts outcomes in the game's trace rather than requests at the server, which sees a
        // request before the game has its answer. `n` is a total since the run began, so a second
        // fetch is awaited with 2. A failed ASSERT here leaves only this helper, and the calling
        // test goes on.
        ASSERT_TRUE(run->RunPacedUntil(
            [&] {
                std::size_t done = 0;
                for (auto& e : run->TraceOf("outcome")) {
                    // Matched by path alone, so a failed fetch counts like a successful one.
                    done += e["path"] == "home/ranking.json" ? 1 : 0;
                }
                return done >= n;
            },
            10));
    }
    std::string Message() { return Gui().messageText->text; }
    void Submit(const std::string& name) {
        // The text goes straight into the field and only the button is tapped. The short wait lets
        // the game handle the tap before a test reads the message or the stored name.
        Gui().nameInputField->SetText(name);
        run->Play("0 tap NameChangeButton\n");
        run->PacedWait(0.1);
    }
};

nlohmann::json Row(const std::string& id, const std::string& name, const std::string& score) {
    return {{"id", id}, {"name", name}, {"chain_n", "5-3"}, {"score", score}};
}

TEST_F(RankingScene, RowsInAnswerOrderWithThePlayersOwnInYellow) {
    StoreIdentity(data.Path().string(), "5e1f0000000000000000000000000003", "わたし");
    // The scores 10, 300 and 99 are in no order, so ranks 1, 2, 3 can come only from the place in
    // the answer. The player's own row is the middle one.
    rows = {Row("a0000000000000000000000000000004", "あいうえおかきく", "10"), Row("5e1f0000000000000000000000000003", "わたし", "300"),
            Row("b0000000000000000000000000000005", "Zed", "99")};
    Start();
    WaitForFetches(1);
    const auto& table = Gui().rankingTableContents;
    ASSERT_EQ(table.size(), 3u);
    for (std::size_t i = 0; i < table.size(); ++i) {
        auto* record = table[i]->GetComponent<RankRecord>();
        EXPECT_EQ(record->rankTextUI->text, std::to_string(i + 1)) << "ranks follow the answer";
        const bool self = i == 1;
        for (platform::Text* t :
             {record->rankTextUI, record->nameTextUI, record->chainAndNUI, record->socreTextUI}) {
            // Comparing two truth values checks both directions: all four texts of row 1 must have
            // the colour, and none of the texts in rows 0 and 2 may have it.
            EXPECT_EQ(t->color == RankRecord::kSelfColor, self) << i;
        }
    }
    EXPECT_EQ(table[0]->GetComponent<RankRecord>()->nameTextUI->text, "あいうえおかきく");
    EXPECT_EQ(table[2]->GetComponent<RankRecord>()->socreTextUI->text, "99");
    EXPECT_TRUE(Seen(server, "home/create_player_id.json").empty()) << "an id is stored";
    // An empty answer empties the table.
    Serve(nlohmann::json::array());
    run->Play("0 tap ShowButton\n");
    // The second fetch in all, the first being the one made when the scene started.
    WaitForFetches(2);
    run->Frames(1);
    EXPECT_TRUE(Gui().rankingTableContents.empty());
}

// A device that kept only its id from before the ranking named players by
// handles asks for its handle once, keeps it beside the id, and then finds
// its rows by it; rows the server replayed carry the tick, the others none.
TEST_F(RankingScene, AnIdWithoutAHandleAsksForItOnceAndItsRowsAreYellowByIt) {
    const std::string id = "5e1f0000000000000000000000000003";
    const std::string handle = "48d8eb35f601fad5fd24de95ff6b8e7d";
    StoreIdentity(data.Path().string(), id, "わたし");
    // The three rows are another player's, the player's own under the handle, and one under the
    // plain id. The last has a different name, so a match by name could not turn it yellow.
    nlohmann::json list = {Row("a0000000000000000000000000000004", "Zed", "900"),
                           Row(handle, "わたし", "300"), Row(id, "まね", "200")};
    list[0]["verified"] = true;
    list[1]["verified"] = true;
    list[2]["verified"] = false;
    // Only the handle's endpoint is told apart; any other request, by whatever method, gets the
    // list.
    server.Answer([list, handle](const httplib::Request& request, httplib::Response& response) {
        if (request.path == HttpTestServer::PathOf("home/player_handle.json")) {
            response.set_content(R"({"handle":")" + handle + R"("})", "application/json");
        } else {
            response.set_content(list.dump(), "application/json");
        }
    });
    run = std::make_unique<GameRun>(GameRun::Settings{
        .scene = "Ranking", .dataDir = data.Path().string(), .baseUrl = server.BaseUrl()});
    // The handle is asked for apart from the ranking, so the first rows may be in before it is
    // known.
    ASSERT_TRUE(run->RunPacedUntil([&] { return PlayerHandle::Of(run->Engine(), id).has_value(); },
                                   10));
    EXPECT_EQ(*PlayerHandle::Of(run->Engine(), id), handle);
    // The rows are marked again once the handle is in.
    WaitForFetches(2);
    run->Frames(1);
    const auto& table = Gui().rankingTableContents;
    ASSERT_EQ(table.size(), 3u);
    const bool yellow[] = {false, true, true}; // the handle's row, and an older server's by id
    const bool ticked[] = {true, true, false};
    for (std::size_t i = 0; i < table.size(); ++i) {
        auto* record = table[i]->GetComponent<RankRecord>();
        EXPECT_EQ(record->nameTextUI->color == RankRecord::kSelfColor, yellow[i]) << i;
        ASSERT_NE(record->verifiedMarkUI, nullptr) << "the row template has the mark";
        // The mark exists in every row with the same text, so only its active state tells a
        // verified row from the others.
        EXPECT_EQ(record->verifiedMarkUI->Object().ActiveSelf(), ticked[i]) << i;
        EXPECT_EQ(record->verifiedMarkUI->text, "✓");
    }
    // Every ranking request named the player, so their own hidden rows come too.
    for (const auto& r : Seen(server, "home/ranking.json")) {
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.body, "id=" + id);
    }
    // Asked once: a new load of the scene finds it kept.
    EXPECT_EQ(Seen(server, "home/player_handle.json").size(), 1u);
    run->Engine().scenes.LoadScene("Ranking");
    // Waiting for the reloaded scene's own fetch gives it time to ask for the handle again, which
    // would raise the count checked next.
    WaitForFetches(3);
    EXPECT_EQ(Seen(server, "home/player_handle.json").size(), 1u);
}

// A server older than the ranking by POST (and than handles) refuses the
// POST with 405: the scene shows the rows its GET answers at once, the
// player's own yellow by its id, and asks by GET alone from then on.
TEST_F(RankingScene, AServerOlderThanTheRankingByPostShowsItsRowsByGet) {
    const std::string id = "5e1f0000000000000000000000000003";
    StoreIdentity(data.Path().string(), id, "わたし");
    const nlohmann::json list = {Row("a0000000000000000000000000000004", "Zed", "900"),
                                 Row(id, "わたし", "300")};
    // The ranking answers GET alone, and all other paths get 404. No handle can be had here, so
    // the id is all that can mark the player's row.
    server.Answer([list](const httplib::Request& request, httplib::Response& response) {
        if (request.path == HttpTestServer::PathOf("home/ranking.json")) {
            if (request.method == "POST") {
                response.status = 405;
                return;
            }
            response.set_content(list.dump(), "application/json");
            return;
        }
        response.status = 404;
    });
    run = std::make_unique<GameRun>(GameRun::Settings{
        .scene = "Ranking", .dataDir = data.Path().string(), .baseUrl = server.BaseUrl()});
    // Waits for the rows themselves, because the refused POST and the GET after it share one path
    // and a count of outcomes would not tell them apart.
    ASSERT_TRUE(run->RunPacedUntil([&] { return Gui().rankingTableContents.size() == 2; }, 10));
    const auto& table = Gui().rankingTableContents;
    EXPECT_EQ(table[0]->GetComponent<RankRecord>()->nameTextUI->text, "Zed");
    EXPECT_FALSE(table[0]->GetComponent<RankRecord>()->nameTextUI->color == RankRecord::kSelfColor);
    EXPECT_TRUE(table[1]->GetComponent<RankRecord>()->nameTextUI->color == RankRecord::kSelfColor);
    run->Play("0 tap ShowButton\n");
    // The three are the refused POST, the GET that took its place and the GET for the tap. Had the
    // game gone back to POST for the tap, it would show at index 2.
    ASSERT_TRUE(run->RunPacedUntil([&] { return Seen(server, "home/ranking.json").size() >= 3; }, 10));
    // The server has seen the third request, but the game may still be waiting for the answer; the
    // rows are counted again at the end.
    run->PacedWait(0.2);
    std::vector<std::string> methods;
    for (const auto& r : Seen(server, "home/ranking.json")) {
        methods.push_back(r.method);
    }
    ASSERT_GE(methods.size(), 3u);
    EXPECT_EQ(methods[0], "POST");
    for (std::size_t i = 1; i < methods.size(); ++i) {
        EXPECT_EQ(methods[i], "GET") << i;
    }
    EXPECT_EQ(Gui().rankingTableContents.size(), 2u);
}

TEST_F(RankingScene, WithoutAnIdOneIsObtainedAndNoRowIsTheOwn) {
    rows = {Row("00000000000000000000000000000000", "Nobody", "1"), Row("e0000000000000000000000000000002", "Guest", "2")};
    Start();
    WaitForFetches(1);
    // The id is fetched separately from the rows, so the end of the ranking fetch does not mean
    // that it is stored yet.
    ASSERT_TRUE(
        run->RunPacedUntil([&] { return LocalData::PlayerInfo(run->Engine()).has_value(); }, 5));
    EXPECT_EQ(LocalData::PlayerInfo(run->Engine())->id, "e0000000000000000000000000000002");
    EXPECT_EQ(Seen(server, "home/create_player_id.json").size(), 1u);
}

// Follows the panel's height through the slides: it waits far below at -100000, comes in from
// -1700 to 0 and goes out from 0 to 1700. The waits of 1.05 and 1.1 s are just long enough for one
// slide to finish.
TEST_F(RankingScene, ShowAndHideSlideThePanelAndIgnoreRepeats) {
    StoreIdentity(data.Path().string(), "5e1f0000000000000000000000000003", "わたし");
    Start();
    run->Frames(1);
    platform::GameObject* panel = Gui().rankingPanel;
    EXPECT_EQ(panel->transform.localPosition.y, -100000.0f);
    Gui().Show();
    EXPECT_EQ(Gui().nameInputField->GetText(), "わたし");
    Gui().Show(); // ignored while shown
    run->Wait(1.05);
    EXPECT_FLOAT_EQ(panel->transform.localPosition.y, 0.0f);
    // Hide during nothing; then Show during the slide-out jumps back to -1700 and stays active.
    Gui().Hide();
    // Stops within the slide-out, where the height lies above 0 and the panel is still active.
    run->Wait(0.3);
    EXPECT_GT(panel->transform.localPosition.y, 0.0f);
    Gui().Show();
    run->Frames(1);
    // One frame after a start from -1700 the panel is still below -1000. A slide that went on from
    // where the other had got to would be above 0 here.
    EXPECT_LT(panel->transform.localPosition.y, -1000.0f);
    run->Wait(1.1);
    EXPECT_TRUE(panel->ActiveSelf());
    EXPECT_FLOAT_EQ(panel->transform.localPosition.y, 0.0f);
    // Hide during the slide-in jumps to 0, slides up and is hidden at the end.
    Gui().Hide();
    run->Wait(1.1);
    EXPECT_FALSE(panel->ActiveSelf());
    // The panel keeps its end position when it is switched off; the next Show sets its own start.
    EXPECT_FLOAT_EQ(panel->transform.localPosition.y, 1700.0f);
}

TEST_F(RankingScene, HoldingTheBackKeyHidesThePanelOnce) {
    StoreIdentity(data.Path().string(), "5e1f0000000000000000000000000003", "わたし");
    Start();
    // The key goes down at 1.3, after the slide-in that began at 0.1, and stays down for 1.2 s.
    // That is longer than the slide-out, so the key is still held when the panel has closed.
    run->Play("0.1 tap ShowButton\n1.3 keydown Escape\n2.5 keyup Escape\n");
    // Stops 0.05 s after the press, with the slide-out under way. The next wait ends at 2.85, past
    // both the end of the slide and the release at 2.5.
    run->Wait(1.35);
    EXPECT_TRUE(Gui().IsHiding());
    run->Wait(1.5);
    EXPECT_FALSE(Gui().rankingPanel->ActiveSelf());
    EXPECT_EQ(run->Engine().scenes.Current()->Name(), "Ranking")
        << "the held key only closed the panel";
    // A fresh press while the panel is closed leaves the scene.
    run->Play("0 key Escape\n");
    run->Frames(3);
    EXPECT_EQ(run->Engine().scenes.Current()->Name(), "Title");
}

TEST_F(RankingScene, NamesAreCheckedInUtf16UnitsAndAValidOneRenamesWithOneRequestAndOneFetch) {
    StoreIdentity(data.Path().string(), "5e1f0000000000000000000000000003", "old");
    Start();
    WaitForFetches(1);
    // The limit is 1 to 8 UTF-16 units, not bytes or characters. Eight hiragana are 24 bytes in
    // UTF-8 but 8 units and pass, while an emoji takes two units.
    const struct {
        std::string name;
        bool accepted;
    } cases[] = {
        {"12345678", true},
        {"あいうえおかきく", true},
        {"123456789", false},
        {"", false},
        {"\xF0\x9F\x98\x80"
         "1234567",
         false}, // 2 + 7 = 9 units
        {"\xF0\x9F\x98\x80"
         "123456",
         true}, // 8 units
        {"   ", false},                   // nothing to read
        {"ab\xE2\x80\xAE" "cd", false},  // a right-to-left override turns what follows
        {"a\xE2\x80\x8B" "b", false},    // a zero-width space
    };
    for (const auto& c : cases) {
        // The server keeps the requests of all earlier cases, so each case measures against the
        // counts from just before its own submission.
        const std::size_t renames = Seen(server, "home/update_player_name.json").size();
        const std::size_t fetches = Fetches();
        Submit(c.name);
        if (!c.accepted) {
            EXPECT_EQ(Message(), RankingGUI::InvalidNameMessage()) << c.name;
            // Gives a request sent by mistake time to arrive; without the wait, an unchanged count
            // would prove little.
            run->PacedWait(0.3);
            EXPECT_EQ(Seen(server, "home/update_player_name.json").size(), renames) << c.name;
            continue;
        }
        EXPECT_EQ(LocalData::PlayerInfo(run->Engine())->name, c.name)
            << "stored before the server answers";
        ASSERT_TRUE(run->RunPacedUntil([&] { return Message() == RankingGUI::kRenamedMessage; }, 5))
            << c.name;
        // A successful rename fetches the ranking once more, so that the rows show the new name.
        // The exact counts below rule out a second rename or fetch.
        WaitForFetches(fetches + 1);
        EXPECT_EQ(Seen(server, "home/update_player_name.json").size(), renames + 1) << c.name;
        EXPECT_EQ(Fetches(), fetches + 1) << c.name;
        // Cleared so that the next accepted name cannot meet its wait with the message left from
        // this one.
        Gui().messageText->text = "";
    }
    // The loop compares with the message for the language in force; here both languages are named,
    // so the texts are checked whatever that is.
    EXPECT_EQ(RankingGUI::InvalidNameMessage(Language::Japanese),
              "名前は1~8文字で入力してください");
    EXPECT_EQ(RankingGUI::InvalidNameMessage(Language::English),
              "Enter a name of 1 to 8 characters");
}

TEST_F(RankingScene, AFailedRenameKeepsTheLocalNameAndSaysSo) {
    StoreIdentity(data.Path().string(), "5e1f0000000000000000000000000003", "old");
    Start();
    WaitForFetches(1);
    // Switched only after the first fetch has ended, so the scene starts normally and the rename
    // is what fails.
    server.Answer(500, "{}");
    Submit("new");
    ASSERT_TRUE(
        run->RunPacedUntil([&] { return Message() == RankingGUI::kRenameFailedMessage; }, 5));
    EXPECT_EQ(LocalData::PlayerInfo(run->Engine())->name, "new");
}

// Two things are wrong at once, an empty name and no identity. The message about the missing
// identity has to win over the one about the name.
TEST_F(RankingScene, AnInvalidNameWithoutAnIdEndsWithTheConnectionMessage) {
    server.Answer(500, "{}");
    run = std::make_unique<GameRun>(GameRun::Settings{
        .scene = "Ranking", .dataDir = data.Path().string(), .baseUrl = server.BaseUrl()});
    run->Frames(1);
    Submit("");
    EXPECT_EQ(Message(), RankingGUI::kNoIdentityMessage);
}

TEST_F(RankingScene, WithTheServerDownTheRankingIsAskedForEveryFiveSeconds) {
    // The address is not that of the fixture's server, so Seen would find nothing and the times
    // have to come from the trace.
    run = std::make_unique<GameRun>(GameRun::Settings{
        .scene = "Ranking",
        .dataDir = data.Path().string(),
        .baseUrl = "http://127.0.0.1:" + std::to_string(HttpTestServer::RefusedPort()) +
                   "/tileback____" + platform::testing::kTestToken + "/"});
    ASSERT_TRUE(run->RunPacedUntil(
        [&] { return RequestTimes(*run, "home/ranking.json").size() >= 3; }, 20));
    const auto times = RequestTimes(*run, "home/ranking.json");
    EXPECT_GE(times[1] - times[0], 5.0 - 1e-6);
    EXPECT_GE(times[2] - times[1], 5.0 - 1e-6);
    // The upper bound shows that the interval stays near 5 s and does not grow from one failure to
    // the next.
    EXPECT_LT(times[2] - times[1], 5.5);
    EXPECT_EQ(run->Engine().scenes.Current()->Name(), "Ranking") << "the scene works on";
}

} // namespace
} // namespace tileback::testing
