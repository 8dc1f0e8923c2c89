// SPDX-License-Identifier: MIT
#include "records/API.h"

#include "platform/core/Trace.h"
#include "platform/net/HttpClient.h"
#include "platform/scene/Engine.h"
#include "protocol/ServerDefaults.h"
#include "support/HttpTestServer.h"
#include "support/NetFrames.h"

#include "support/TempDirectory.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace tileback {
namespace {

using namespace std::chrono_literals;
using JsonModel::CheckRecord;
using JsonModel::PlayerInfo;
using JsonModel::Record;
using platform::Disposable;
using platform::net::HttpError;
using platform::rx::Observable;
using platform::testing::HttpTestServer;
using platform::testing::kTestToken;

// What one subscription heard, and in which frame it ended.
template <class T> struct Heard {
    // Counted rather than kept as flags, so a second item or a second ending shows up as a
    // failure.
    int items = 0;
    int errors = 0;
    int completions = 0;
    std::optional<T> value;
    // -1 means that no error with a status was heard. It has to differ from 0, which is what a
    // failure without an HTTP answer reports.
    int status = -1;
    std::string message;
    bool noPlayerId = false;
    // Set by an error or a completion, not by an item; -1 while the subscription is still open.
    std::int64_t endFrame = -1;

    bool Ended() const { return errors + completions > 0; }
    // Exactly one item followed by one completion. A stream that completes without an item, or
    // ends twice, is no success.
    bool OneSuccess() const { return items == 1 && completions == 1 && errors == 0; }
    // An item before the error also disqualifies it: a failed request must not have delivered
    // anything.
    bool OneFailure() const { return items == 0 && completions == 0 && errors == 1; }
};

// Joins a real HTTP server on this machine, the client, a frame loop and a trace file, with the
// API configured on the fixture's engine. The order of the members matters: they are built from
// top to bottom and destroyed in reverse, so whatever refers to another member has to stand below
// it.
class ApiTest : public ::testing::Test {
public:
    ApiTest()
        : tracePath_(std::filesystem::temp_directory_path() /
                     ("tileback-api-" + std::to_string(::getpid()) + "-" +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".jsonl")) {
        // The file is opened before Configure, so the first request of a test is already traced.
        // Its name holds the process id and the test's name, which keeps test processes that run
        // at the same time apart.
        trace.Open(tracePath_.string());
        Configure(server.BaseUrl());
    }
    // The destructor's body runs while the trace member still exists, possibly with the file open;
    // on POSIX systems an open file can be removed.
    ~ApiTest() override { std::filesystem::remove(tracePath_); }

    void Configure(const std::string& base) {
        // The id is given as a function reading storedId, not as a value, so a test changes the
        // player by assigning to storedId. On a second call the new configuration is in place
        // before the assignment replaces the old handle, so letting go of the old handle must not
        // clear the new one.
        config = API::Configure(engine, {&client, base, [this] { return storedId; }, &trace});
    }

    // Records into the caller's object by reference, so heard has to outlive the subscription. The
    // callers declare heard first and the Disposable after it, which destroys them in the right
    // order.
    template <class T> Disposable Listen(const Observable<T>& stream, Heard<T>& heard) {
        return stream.Subscribe(
            [&heard](const T& value) {
                ++heard.items;
                heard.value = value;
            },
            [this, &heard](std::exception_ptr e) {
                ++heard.errors;
                heard.endFrame = frames.clock.FrameCount();
                // Rethrown to learn its type. The handlers are tried in order, so the missing-id
                // error comes before the general one and sets its flag. Any other exception is
                // counted as an error but leaves status at -1 and the message empty, so checks on
                // either of them fail.
                try {
                    std::rethrow_exception(e);
                } catch (const API::NoPlayerIdError& error) {
                    heard.noPlayerId = true;
                    heard.status = error.Status();
                    heard.message = error.what();
                } catch (const HttpError& error) {
                    heard.status = error.Status();
                    heard.message = error.what();
                } catch (...) {
                }
            },
            [this, &heard] {
                ++heard.completions;
                heard.endFrame = frames.clock.FrameCount();
            });
    }
    // Subscribes once and runs frames until the outcome, then a few more;
    // `eachFrame`, if given, runs after every frame until the outcome.
    template <class T>
    Heard<T> Run(const Observable<T>& stream, const std::function<void()>& eachFrame = {}) {
        Heard<T> heard;
        Disposable d = Listen(stream, heard);
        // The request advances through the polls of these frames. If no outcome comes the test is
        // marked as failed, but heard is still returned, with no ending counted.
        EXPECT_TRUE(frames.RunUntil([&] {
            if (eachFrame) {
                eachFrame();
            }
            return heard.Ended();
        })) << "no outcome in time";
        // Keeps running after the outcome so that a late second item or ending would still be
        // counted and make OneSuccess and OneFailure false.
        frames.RunFor(20ms);
        return heard;
    }

    // Reads the trace back as one JSON value for each line. A line cut short makes parse throw,
    // which fails the test. The trace is still open at this point, so its lines must have reached
    // the file when they are written.
    std::vector<nlohmann::json> TraceEvents() const {
        std::ifstream in(tracePath_);
        std::vector<nlohmann::json> events;
        for (std::string line; std::getline(in, line);) {
            events.push_back(nlohmann::json::parse(line));
        }
        return events;
    }
    // The raw text, for searches that must not depend on which field a string ended up in.
    std::string TraceText() const {
        std::ifstream in(tracePath_);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::filesystem::path tracePath_;
    // The engine whose context the operations use; the client is polled by `frames`.
    platform::Engine engine;
    HttpTestServer server;
    // The short connect limit keeps a test from hanging long on an address that does not answer.
    platform::net::HttpClient client{{.connectTimeout = 2.0}};
    platform::testing::NetFrames frames{client};
    platform::Trace trace{frames.clock};
    // Holds a plus and a slash on purpose: both must be escaped in a form, so the bodies show
    // p%2B1%2Fx. Left as it is, the plus would be read as a space by a form decoder.
    std::optional<std::string> storedId = "p+1/x";
    // Declared last and so destroyed first, while the engine, client and trace that the
    // configuration was given still exist.
    Disposable config;
};

// Answers each endpoint with a body of the shape it expects.
void AnswerEveryEndpoint(HttpTestServer& server) {
    server.Answer([](const httplib::Request& request, httplib::Response& response) {
        // In cpp-httplib the path comes without the query, so the endpoints asked with parameters
        // match by their ending too. The ending ranking.json does not match ranking_of.json, so
        // the order of these tests does not matter.
        if (request.path.ends_with("ranking_of.json") || request.path.ends_with("my_rank.json")) {
            response.set_content(R"({"chain_n":"5-3","period":"all","total":1,"rank":1,"offset":0,"rows":[]})",
                                 "application/json");
        } else if (request.path.ends_with("percentile.json")) {
            response.set_content(R"({"chain_n":"5-3","score":"120","below":1,"total":4,"percentile":25})",
                                 "application/json");
        } else if (request.path.ends_with("ranking.json")) {
            response.set_content(R"([{"id":"0888579d9d476cb575d38c178daf16e6","name":"a","chain_n":"5-3","score":"120"}])",
                                 "application/json");
        } else if (request.path.ends_with("regist_if_new_record.json")) {
            response.set_content(R"({"is_new_record":true})", "application/json");
        } else {
            // Serves the three endpoints about an identity: creating an id, renaming and asking
            // for the handle. One body fits them all because extra keys are ignored.
            response.set_content(R"({"name":"n","id":"3d142d4af432960f32f143a1d4267126",)"
                                 R"("handle":"0f0e0d0c0b0a09080706050403020100"})",
                                 "application/json");
        }
    });
}

TEST_F(ApiTest, EachOperationSendsItsMethodPathAndFormInTheTableOrder) {
    AnswerEveryEndpoint(server);
    // In the bodies below, text is sent as UTF-8 with its bytes percent-escaped, a space becomes
    // %20 rather than a plus, and & and = inside a name are escaped so that they cannot split the
    // form.
    const std::string form = "application/x-www-form-urlencoded";
    // The entries are functions, so nothing is sent while the table is built. The requests go out
    // one at a time in the loop below, which is what lets it compare the newest request with the
    // entry.
    const struct {
        std::function<bool()> run; // subscribes once, true on one success
        std::string method;
        std::string path;
        std::string contentType;
        std::string body;
    } cases[] = {
        {[&] { return Run(API::ScoreRegistIfNewRecord(engine, "5-3", "120")).OneSuccess(); },
         "POST", "home/regist_if_new_record.json", form, "id=p%2B1%2Fx&chainAndN=5-3&score=120"},
        {[&] { return Run(API::UpdatePlayerName(engine, "山田 太郎")).OneSuccess(); }, "POST",
         "home/update_player_name.json", form,
         "id=p%2B1%2Fx&name=%E5%B1%B1%E7%94%B0%20%E5%A4%AA%E9%83%8E"},
        {[&] { return Run(API::UpdatePlayerName(engine, "a&b=c")).OneSuccess(); }, "POST",
         "home/update_player_name.json", form, "id=p%2B1%2Fx&name=a%26b%3Dc"},
        {[&] { return Run(API::CreatePlayerId(engine)).OneSuccess(); }, "GET",
         "home/create_player_id.json", "", ""},
        // With an id stored, the ranking as that player sees it.
        {[&] { return Run(API::FetchRanking(engine)).OneSuccess(); }, "POST", "home/ranking.json",
         form, "id=p%2B1%2Fx"},
        {[&] { return Run(API::PlayerHandle(engine)).OneSuccess(); }, "POST",
         "home/player_handle.json", form, "id=p%2B1%2Fx"},
        // Without one, the ranking everyone sees.
        {[&] {
             // Takes the id away for this one call and puts it back afterwards, because the
             // entries that follow expect it in their forms. This runs when the loop reaches the
             // entry, not when the table is made.
             const auto kept = std::exchange(storedId, std::nullopt);
             const bool ok = Run(API::FetchRanking(engine)).OneSuccess();
             storedId = kept;
             return ok;
         },
         "GET", "home/ranking.json", "", ""},
        {[&] { return Run(API::FetchRankingOf(engine, "5-3", "week", 200, 50)).OneSuccess(); },
         "GET", "home/ranking_of.json?chain_n=5-3&period=week&offset=200&limit=50", "", ""},
        {[&] { return Run(API::FetchMyRank(engine, "5-3", "all")).OneSuccess(); }, "POST",
         "home/my_rank.json", form, "id=p%2B1%2Fx&chainAndN=5-3&period=all"},
        {[&] { return Run(API::FetchPercentile(engine, "6-4", "120")).OneSuccess(); }, "GET",
         "home/percentile.json?chain_n=6-4&score=120", "", ""},
    };
    for (const auto& c : cases) {
        // Taken before the run, so the check after it finds both a request that was not sent and
        // one sent twice, such as a ranking asked by POST and then again by GET.
        const std::size_t before = server.RequestCount();
        EXPECT_TRUE(c.run()) << c.path;
        ASSERT_EQ(server.RequestCount(), before + 1) << c.path;
        const auto seen = server.Requests().back();
        EXPECT_EQ(seen.method, c.method);
        // Base URL and path joined as they are: no slash added or lost, and
        // a query only for the GETs about one setting.
        EXPECT_EQ(seen.target, HttpTestServer::PathOf(c.path));
        // Empty for the GETs: a request without a form must not announce one.
        EXPECT_EQ(seen.Header("Content-Type"), c.contentType) << c.path;
        EXPECT_EQ(seen.body, c.body);
    }
}

TEST_F(ApiTest, NothingIsSentWithoutASubscriptionAndEachOneSendsItsOwnRequest) {
    AnswerEveryEndpoint(server);
    // Both streams are only descriptions of a request until someone subscribes. The frames run
    // next would have sent anything started at the call.
    const auto ranking = API::FetchRanking(engine);
    const auto regist = API::ScoreRegistIfNewRecord(engine, "4-2", "7");
    frames.RunFor(50ms);
    EXPECT_EQ(server.RequestCount(), 0u);
    Heard<std::vector<Record>> a;
    Heard<std::vector<Record>> b;
    Disposable da = Listen(ranking, a);
    Disposable db = Listen(ranking, b);
    ASSERT_TRUE(frames.RunUntil([&] { return a.Ended() && b.Ended(); }));
    EXPECT_TRUE(a.OneSuccess() && b.OneSuccess());
    // Two listeners on one stream do not share an answer; each subscription causes a request of
    // its own.
    EXPECT_EQ(server.RequestCount(), 2u);
    EXPECT_TRUE(Run(regist).OneSuccess());
    EXPECT_TRUE(Run(regist).OneSuccess());
    // The two from the ranking plus one for each of the two runs of the same registration stream.
    EXPECT_EQ(server.RequestCount(), 4u);
}

TEST_F(ApiTest, TheFormTakesThePlayerIdStoredAtTheCall) {
    AnswerEveryEndpoint(server);
    storedId = "first";
    // The id is read while the stream is made, so changing storedId before subscribing has no
    // effect on it. A score therefore stays with the player who made it, even if the identity
    // changes before the request goes out.
    const auto regist = API::ScoreRegistIfNewRecord(engine, "6-4", "999");
    storedId = "second";
    EXPECT_TRUE(Run(regist).OneSuccess());
    EXPECT_EQ(server.Requests().back().body, "id=first&chainAndN=6-4&score=999");
    // A new call reads the id anew and gets the second one.
    EXPECT_TRUE(Run(API::UpdatePlayerName(engine, "x")).OneSuccess());
    EXPECT_EQ(server.Requests().back().body, "id=second&name=x");
}

TEST_F(ApiTest, AnswersParseLenientlyAndAnEmptyRankingIsAnEmptyResult) {
    server.Answer(200, R"({"is_new_record": true, "rank": 3, "note": null})");
    auto regist = Run(API::ScoreRegistIfNewRecord(engine, "5-3", "120"));
    ASSERT_TRUE(regist.OneSuccess());
    EXPECT_EQ(*regist.value, CheckRecord{true});
    // A body without the flag is still a success with the value false. A caller cannot tell it
    // from a server that says false.
    server.Answer(200, R"({"status": "saved"})");
    regist = Run(API::ScoreRegistIfNewRecord(engine, "5-3", "120"));
    ASSERT_TRUE(regist.OneSuccess());
    EXPECT_EQ(*regist.value, CheckRecord{false});

    // A rename needs no name in the answer; an absent one stays nullopt instead of being filled
    // with the name that was sent.
    server.Answer(200, R"({"id": "0888579d9d476cb575d38c178daf16e6", "extra": [1]})");
    const auto renamed = Run(API::UpdatePlayerName(engine, "n"));
    ASSERT_TRUE(renamed.OneSuccess());
    EXPECT_EQ(*renamed.value, (PlayerInfo{std::nullopt, "0888579d9d476cb575d38c178daf16e6"}));

    // An empty ranking still has to deliver one item, an empty list. Completing without an item
    // would leave value unset, and OneSuccess would be false.
    server.Answer(200, "[]");
    const auto empty = Run(API::FetchRanking(engine));
    ASSERT_TRUE(empty.OneSuccess());
    EXPECT_TRUE(empty.value->empty());
    server.Answer(200,
                  R"([{"id":"0cc175b9c0f1b6a831c399e269772661","name":"一","chain_n":"5-3","score":"9","x":0},{"score":"1"}])");
    const auto two = Run(API::FetchRanking(engine));
    ASSERT_TRUE(two.OneSuccess());
    EXPECT_EQ(*two.value, (std::vector<Record>{{"0cc175b9c0f1b6a831c399e269772661", "一", "5-3", "9"},
                                               {std::nullopt, std::nullopt, std::nullopt, "1"}}));
}

// Reading a player info alone accepts a missing or null id, as a rename may answer without one.
// Creating an id has no use for such an answer, so this operation has to add the demand itself.
TEST_F(ApiTest, ACreatedIdThatIsMissingNullOrEmptyIsAFailure) {
    const struct {
        std::string body;
        bool ok;
    } cases[] = {{R"({"name": "guest", "id": "262280ed89d9c835bc228f9f45ff26fe"})", true},
                 {R"({"id": "262280ed89d9c835bc228f9f45ff26fe"})", true},
                 {R"({"name": "guest"})", false},
                 {R"({"name": "guest", "id": null})", false},
                 {R"({"name": "guest", "id": ""})", false}};
    for (const auto& c : cases) {
        server.Answer(200, c.body);
        const auto heard = Run(API::CreatePlayerId(engine));
        if (c.ok) {
            ASSERT_TRUE(heard.OneSuccess()) << c.body;
            EXPECT_EQ(heard.value->id, "262280ed89d9c835bc228f9f45ff26fe");
        } else {
            ASSERT_TRUE(heard.OneFailure()) << c.body;
            // The HTTP exchange went well and the body was the trouble, so the failure keeps the
            // answer's status 200; 0 would mean that there was no answer.
            EXPECT_EQ(heard.status, 200);
            // The message names the method and the relative path, so a failure can be traced to
            // its request without showing the base URL.
            EXPECT_NE(heard.message.find("GET home/create_player_id.json"), std::string::npos)
                << heard.message;
        }
    }
}

TEST_F(ApiTest, AnIdentitysHandleIsHeardWithItsIdAndAMalformedOneIsLeftOut) {
    std::vector<std::pair<std::string, std::string>> heardHandles;
    // Configures the same engine again, now with a listener for handles. Assigning to config
    // replaces the handle of the fixture's first configuration.
    config = API::Configure(engine, {&client, server.BaseUrl(), [this] { return storedId; }, &trace,
                                     [&](const std::string& id, const std::string& handle) {
                                         heardHandles.emplace_back(id, handle);
                                     }});
    const std::string id = "262280ed89d9c835bc228f9f45ff26fe";
    const std::string handle = "00112233445566778899aabbccddeeff";
    const struct {
        // Pasted into the body as it stands, so the entry brings its own quotes and can also be
        // null or a number.
        std::string handleJson;
        bool heard;
    } cases[] = {{'"' + handle + '"', true},
                 {"null", false},
                 {R"("short")", false},
                 {"7", false}};
    for (const auto& c : cases) {
        // Emptied for each case, since the listener keeps adding to the same list.
        heardHandles.clear();
        server.Answer(200, R"({"name":"n","id":")" + id + R"(","handle":)" + c.handleJson + "}");
        // The identity itself is taken either way, from both answers that carry one.
        ASSERT_TRUE(Run(API::CreatePlayerId(engine)).OneSuccess()) << c.handleJson;
        ASSERT_TRUE(Run(API::UpdatePlayerName(engine, "n")).OneSuccess()) << c.handleJson;
        // A good handle is heard twice because two operations run, the creation and the rename,
        // and both answers carry the identity. A bad one is heard from neither, and yet both calls
        // succeed.
        const std::vector<std::pair<std::string, std::string>> expected =
            c.heard ? std::vector<std::pair<std::string, std::string>>{{id, handle}, {id, handle}}
                    : std::vector<std::pair<std::string, std::string>>{};
        EXPECT_EQ(heardHandles, expected) << c.handleJson;
    }
    // The handle request fails on an answer without one.
    server.Answer(200, R"({"handle":")" + handle + R"("})");
    const auto asked = Run(API::PlayerHandle(engine));
    ASSERT_TRUE(asked.OneSuccess());
    EXPECT_EQ(*asked.value, handle);
    // For the two operations above a handle is an extra; here it is the thing asked for, so
    // leaving it out is an error.
    server.Answer(200, R"({"name":"n"})");
    EXPECT_TRUE(Run(API::PlayerHandle(engine)).OneFailure());
}

TEST_F(ApiTest, RankingRowsSayWhetherTheServerReplayedTheirRound) {
    // The three rows cover true, false and absent. The last two read the same, so an answer
    // without the key counts as not replayed.
    server.Answer(200, R"([{"id":"0cc175b9c0f1b6a831c399e269772661","score":"9","verified":true},)"
                       R"({"score":"1","verified":false},{"score":"1"}])");
    const auto rows = Run(API::FetchRanking(engine));
    ASSERT_TRUE(rows.OneSuccess());
    ASSERT_EQ(rows.value->size(), 3u);
    EXPECT_TRUE((*rows.value)[0].verified);
    EXPECT_FALSE((*rows.value)[1].verified);
    EXPECT_FALSE((*rows.value)[2].verified);
    // A wrong type fails the ranking as a whole instead of reading as false, which would hide a
    // broken answer.
    server.Answer(200, R"([{"score":"1","verified":"yes"}])");
    EXPECT_TRUE(Run(API::FetchRanking(engine)).OneFailure());
}

// A server older than the ranking by POST answers it with 405: the ranking
// is asked by GET at once and gets the public rows, and from then on the run
// asks by GET alone. Other failures of the POST are the call's own.
TEST_F(ApiTest, AServerThatRefusesTheRankingByPostIsAskedByGetFromThenOn) {
    // Plays the older server: it knows the path but refuses the method, and it answers a GET with
    // one row.
    server.Answer([](const httplib::Request& request, httplib::Response& response) {
        if (request.method == "POST") {
            response.status = 405;
            response.set_content("", "text/plain");
            return;
        }
        response.set_content(R"([{"id":"0cc175b9c0f1b6a831c399e269772661","score":"9"}])",
                             "application/json");
    });
    // A single subscription covers both requests: the caller hears one success and nothing of the
    // refused POST.
    const auto first = Run(API::FetchRanking(engine));
    ASSERT_TRUE(first.OneSuccess()) << first.message;
    EXPECT_EQ(first.value->size(), 1u);
    const auto second = Run(API::FetchRanking(engine));
    EXPECT_TRUE(second.OneSuccess());
    std::vector<std::string> methods;
    for (const auto& seen : server.Requests()) {
        // The fallback changes the method and keeps the path.
        EXPECT_EQ(seen.target, HttpTestServer::PathOf("home/ranking.json"));
        methods.push_back(seen.method);
    }
    // The first call accounts for POST and GET, the second for the last GET alone. The refusal has
    // to be remembered between calls, or a fourth request would appear.
    EXPECT_EQ(methods, (std::vector<std::string>{"POST", "GET", "GET"}));
}

TEST_F(ApiTest, ARankingPostThatFailsOtherwiseIsTheCallsFailureAndIsAskedAgain) {
    for (const int status : {404, 500}) {
        SCOPED_TRACE(status);
        // A fresh engine for each status, so what one pass learned about the server cannot affect
        // the next. The client is the fixture's, so the fixture's frames still drive the requests.
        platform::Engine fresh;
        // The handle is held to the end of the pass: disposing of it would leave the engine
        // unconfigured.
        auto configured = API::Configure(fresh, {&client, server.BaseUrl(), [] {
                                                     return std::optional<std::string>("p+1/x");
                                                 }, &trace});
        server.Answer(status, "no");
        // The server keeps the requests of the earlier pass, so this is the index of the first one
        // made here.
        const std::size_t before = server.Requests().size();
        const auto failed = Run(API::FetchRanking(fresh));
        EXPECT_TRUE(failed.OneFailure());
        // The status reaches the caller unchanged. Had the call fallen back to GET, a second
        // request would be in the list and the count below would be off.
        EXPECT_EQ(failed.status, status);
        server.Answer(200, "[]");
        EXPECT_TRUE(Run(API::FetchRanking(fresh)).OneSuccess());
        const auto seen = server.Requests();
        ASSERT_EQ(seen.size(), before + 2);
        EXPECT_EQ(seen[before].method, "POST");
        EXPECT_EQ(seen[before + 1].method, "POST") << "still asked by POST";
    }
}

TEST_F(ApiTest, WithoutAStoredIdTheRegistrationAndRenameFailAtTheNextPollAndSendNothing) {
    // No id and an empty id are treated alike; neither may be sent to the server as a player.
    for (const std::optional<std::string>& id :
         {std::optional<std::string>{}, std::optional<std::string>{""}}) {
        storedId = id;
        Heard<CheckRecord> regist;
        Heard<PlayerInfo> rename;
        Disposable a = Listen(API::ScoreRegistIfNewRecord(engine, "5-3", "120"), regist);
        Disposable b = Listen(API::UpdatePlayerName(engine, "n"), rename);
        // The failure must not arrive inside Subscribe, where a caller may not yet have stored the
        // handle or be ready for its callback. One frame, and so one poll, then brings both.
        EXPECT_FALSE(regist.Ended() || rename.Ended()) << "failures come from a poll";
        frames.Frame();
        EXPECT_TRUE(regist.OneFailure() && regist.noPlayerId);
        EXPECT_TRUE(rename.OneFailure() && rename.noPlayerId);
        // 0 because there was no HTTP exchange; noPlayerId is what tells this apart from a
        // connection that failed.
        EXPECT_EQ(regist.status, 0);
    }
    // Gives a request started by mistake the time to reach the server before the count is taken.
    frames.RunFor(30ms);
    EXPECT_EQ(server.RequestCount(), 0u);
    EXPECT_TRUE(TraceEvents().empty()) << "no request, no request event";
}

TEST_F(ApiTest, EveryRequestIsTracedByItsRelativePathAndNeverShowsTheToken) {
    AnswerEveryEndpoint(server);
    EXPECT_TRUE(Run(API::FetchRanking(engine)).OneSuccess());
    // These three runs give the three kinds of outcome that have an HTTP status: a good answer, a
    // bad status, and status 200 with a body that is not JSON and therefore not ok.
    server.Answer(500, R"({"error": "down"})");
    EXPECT_TRUE(Run(API::ScoreRegistIfNewRecord(engine, "5-3", "120")).OneFailure());
    server.Answer(200, "<html>oops</html>", "text/html");
    EXPECT_TRUE(Run(API::CreatePlayerId(engine)).OneFailure());
    // One abandoned before its answer.
    server.Answer([this](const httplib::Request&, httplib::Response& response) {
        // Blocks the server's handler until Release, so the answer cannot arrive before the
        // subscription is dropped.
        server.Hold();
        response.set_content("{}", "application/json");
    });
    Heard<PlayerInfo> abandoned;
    Disposable d = Listen(API::UpdatePlayerName(engine, "n"), abandoned);
    // Waits until the server has seen the fourth request, the three above plus this one. Disposing
    // earlier could drop it before it was sent, and there would be nothing under way to abort.
    ASSERT_TRUE(frames.RunUntil([&] { return server.RequestCount() == 4; }));
    // No frame runs between here and the reading of the trace, so the aborted outcome must not
    // wait for a later poll to be written.
    d.Dispose();
    server.Release();

    // A request event and an outcome event in turn for each call, with the path relative to the
    // base URL. Status and ok are separate, as the answer with status 200 and ok false shows, and
    // aborted is present only where the caller gave up.
    const std::vector<nlohmann::json> expected = {
        {{"type", "request"}, {"method", "POST"}, {"path", "home/ranking.json"}},
        {{"type", "outcome"}, {"path", "home/ranking.json"}, {"status", 200}, {"ok", true}},
        {{"type", "request"}, {"method", "POST"}, {"path", "home/regist_if_new_record.json"}},
        {{"type", "outcome"},
         {"path", "home/regist_if_new_record.json"},
         {"status", 500},
         {"ok", false}},
        {{"type", "request"}, {"method", "GET"}, {"path", "home/create_player_id.json"}},
        {{"type", "outcome"},
         {"path", "home/create_player_id.json"},
         {"status", 200},
         {"ok", false}},
        {{"type", "request"}, {"method", "POST"}, {"path", "home/update_player_name.json"}},
        {{"type", "outcome"},
         {"path", "home/update_player_name.json"},
         {"status", 0},
         {"ok", false},
         {"aborted", true}},
    };
    std::vector<nlohmann::json> events = TraceEvents();
    // Time and frame number change from run to run. Their presence is checked and then they are
    // removed, so the rest can be compared exactly.
    for (nlohmann::json& e : events) {
        EXPECT_TRUE(e.contains("t") && e.contains("frame"));
        e.erase("t");
        e.erase("frame");
    }
    EXPECT_EQ(events, expected);
    // Searches the whole text and not single fields, so a base URL that slipped into some other
    // value would be found as well.
    const std::string text = TraceText();
    EXPECT_EQ(text.find(kTestToken), std::string::npos);
    EXPECT_EQ(text.find("127.0.0.1"), std::string::npos);
}

// How a fault ends: the status its failure and its outcome event carry.
struct Fault {
    const char* name;
    std::function<void(HttpTestServer&)> serve; // null: nothing listens
    // 0 where no complete answer was taken: a refused connection, a time-out, a body over the size
    // limit. Otherwise the HTTP status, even when the body is what failed.
    int status;
    const char* says;           // part of the failure's message
    double totalTimeout = 30.0; // the client's, in seconds
};

// Holds answers back until the test opens it, from its frame loop. Shared
// with the handlers that wait on it, so it outlives the last of them.
class AnswerGate {
public:
    // Sets the flag under the lock and wakes the handlers after letting go of it, so a woken
    // handler does not at once block on the mutex again. Calling it repeatedly does no harm, and
    // the frame loop does so on each frame past the twentieth.
    void Open() {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        opened_.notify_all();
    }
    // Makes the gate ready for the next fault. It has to come before the request is sent, or the
    // handler would find the gate still open from the last fault and answer at once.
    void Close() {
        std::lock_guard lock(mutex_);
        open_ = false;
    }
    // From a handler: waits until Open(); the limit only ends a wait for
    // frames that never come (a poll that blocked).
    void Wait() {
        std::unique_lock lock(mutex_);
        // The condition is tested before waiting and after each wake-up, so an Open() that came
        // first is not missed and a spurious wake-up does not let the answer out early.
        opened_.wait_for(lock, 30s, [this] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};

TEST_F(ApiTest, EachFaultEndsAsOneFailureWhileFramesGoOnAndARetryCanSucceed) {
    // Every answer is held until the client has run 20 frames since it asked,
    // so a poll that waited for it would show, however fast frames go.
    const auto gate = std::make_shared<AnswerGate>();
    // Wraps an answer so that the server's handler waits at the gate before giving it. Gate and
    // answer are captured by value, because the handler runs on a server thread and may still be
    // there when this scope has moved on.
    auto late = [gate](std::function<void(httplib::Response&)> answer) {
        return [gate, answer](HttpTestServer& s) {
            s.Answer([gate, answer](const httplib::Request&, httplib::Response& response) {
                gate->Wait();
                answer(response);
            });
        };
    };
    const Fault faults[] = {
        {"connection refused", nullptr, 0, "POST http://127.0.0.1:"},
        {"500", late([](httplib::Response& r) {
             r.status = 500;
             r.set_content("[]", "application/json");
         }),
         500, "HTTP 500"},
        {"200 with an HTML page", late([](httplib::Response& r) {
             r.set_content("<!DOCTYPE html><html><body>Welcome</body></html>", "text/html");
         }),
         200, "the answer is not JSON"},
        {"truncated JSON", late([](httplib::Response& r) {
             r.set_content(R"([{"id":"0cc175b9c0f1b6a831c399e269772661","name":"b","chain_n":"5-3","sco)", "application/json");
         }),
         200, "the answer is not JSON"},
        {"stall past the time-out",
         [](HttpTestServer& s) {
             // Does not use the gate: the answer must stay away until the client's own limit, 1
             // second here instead of 30, ends the request.
             s.Answer([&s](const httplib::Request&, httplib::Response& r) {
                 s.Hold();
                 r.set_content("[]", "application/json");
             });
         },
         0, "timed out", 1.0},
        {"10 MB body", late([](httplib::Response& r) {
             // The body is a valid empty array padded to 10,000,002 bytes, so its size is the only
             // thing wrong with it. The limit is 4 MiB, 4194304 bytes.
             r.set_content("[" + std::string(10'000'000, ' ') + "]", "application/json");
         }),
         0, "larger than 4194304 bytes"},
        {"endless body", late([](httplib::Response& r) {
             // Sent in chunks with no announced length and no end, so the client can only notice
             // the size by counting what it has received.
             r.set_chunked_content_provider("application/json",
                                            [](std::size_t, httplib::DataSink& sink) {
                                                static const std::string chunk(4096, ' ');
                                                // Hands back the result of the write. Once the
                                                // client has closed the connection the write fails
                                                // and the provider is not called again; a constant
                                                // true would ignore that.
                                                return sink.write(chunk.data(), chunk.size());
                                            });
         }),
         0, "larger than 4194304 bytes"},
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.name);
        // The trace grows through the whole loop, retries included, so each pass remembers where
        // its own events begin.
        const std::size_t traced = TraceEvents().size();
        if (f.serve) {
            f.serve(server);
            Configure(server.BaseUrl());
        } else {
            // Nothing listens on this port. The address still carries the token, so the check that
            // the message does not show it also covers a failure to connect.
            Configure("http://127.0.0.1:" + std::to_string(HttpTestServer::RefusedPort()) +
                      "/tileback____" + kTestToken + "/");
        }
        // Set anew in each pass, or the 1 second of the stalled case would stay in force for the
        // large bodies after it.
        client.SetLimits({.connectTimeout = 2.0, .totalTimeout = f.totalTimeout});
        const auto ranking = API::FetchRanking(engine);
        const std::int64_t start = frames.clock.FrameCount();
        gate->Close();
        // The gate is opened from the frame loop once more than 20 frames have passed. If a poll
        // waited for the answer, those frames would not come, and the handler would stay at the
        // gate until its own limit of 30 s.
        const auto heard = Run(ranking, [&] {
            if (frames.clock.FrameCount() - start > 20) {
                gate->Open();
            }
        });
        ASSERT_TRUE(heard.OneFailure());
        EXPECT_EQ(heard.status, f.status);
        EXPECT_EQ(heard.message.find(kTestToken), std::string::npos) << heard.message;
        EXPECT_NE(heard.message.find(f.says), std::string::npos) << heard.message;
        if (f.serve) {
            EXPECT_GT(heard.endFrame - start, 20) << "frames went on while the answer was due";
        }
        const auto events = TraceEvents();
        // Exactly one request and one outcome. A second request, such as a GET after the failed
        // POST, would add two more.
        ASSERT_EQ(events.size(), traced + 2);
        EXPECT_EQ(events[traced]["type"], "request");
        EXPECT_EQ(events[traced + 1]["type"], "outcome");
        EXPECT_EQ(events[traced + 1]["status"], f.status);
        EXPECT_EQ(events[traced + 1]["ok"], false);
        // The caller's retry: the same stream, subscribed again, once the server behaves.
        if (f.serve) {
            server.Answer(200, "[]");
            // Subscribing again sends a new request, so the failed stream need not be rebuilt. The
            // refused case has no server to put right and is left out.
            EXPECT_TRUE(Run(ranking).OneSuccess());
        }
    }
}

TEST_F(ApiTest, ALyingServerEndsEachRequestAsOneSuccessOrOneFailure) {
    struct Lie {
        const char* name;
        std::string body;
        // Gets the fixture as an argument, so the table can be built from plain helpers that hold
        // nothing but the expected result.
        std::function<bool(ApiTest&)> run; // true when the one outcome is what was expected
    };
    // Each of the three helpers takes whether success is expected and returns the function that
    // runs its operation. OneSuccess and OneFailure both count exactly, so a stream that delivers
    // an item and then fails satisfies neither.
    auto regist = [](bool ok) {
        return [ok](ApiTest& t) {
            const auto h = t.Run(API::ScoreRegistIfNewRecord(t.engine, "5-3", "120"));
            return ok ? h.OneSuccess() : h.OneFailure();
        };
    };
    auto create = [](bool ok) {
        return [ok](ApiTest& t) {
            const auto h = t.Run(API::CreatePlayerId(t.engine));
            return ok ? h.OneSuccess() : h.OneFailure();
        };
    };
    auto ranking = [](bool ok) {
        return [ok](ApiTest& t) {
            const auto h = t.Run(API::FetchRanking(t.engine));
            return ok ? h.OneSuccess() : h.OneFailure();
        };
    };
    // The status is 200 throughout and only the body is wrong, so the parser has to turn these
    // down and the operation has to pass that on as a failure. The huge number under an unread key
    // is the one body that must succeed.
    const Lie lies[] = {
        {"a flag as text", R"({"is_new_record": "yes"})", regist(false)},
        {"a flag as a number", R"({"is_new_record": 1})", regist(false)},
        {"an array for an object", R"([{"is_new_record": true}])", regist(false)},
        {"an id as a number", R"({"name": "a", "id": 123456789012345678901234567890})",
         create(false)},
        {"a name as an object", R"({"name": {"x": 1}, "id": "83878c91171338902e0fe0fb97a8c47a"})", create(false)},
        {"an object for an array", R"({"id": "83878c91171338902e0fe0fb97a8c47a", "name": "a"})", ranking(false)},
        {"a score as a number", R"([{"id": "83878c91171338902e0fe0fb97a8c47a", "score": 120}])", ranking(false)},
        {"a score past every double", R"([{"id": "83878c91171338902e0fe0fb97a8c47a", "score": 1e400}])", ranking(false)},
        {"an array of numbers", R"([1, 2, 3])", ranking(false)},
        {"a huge number in an extra key",
         R"({"is_new_record": true, "n": 1234567890123456789012345})", regist(true)},
        {"a huge score as text", R"([{"score": "99999999999999999999999999"}])", ranking(false)},
        {"a score past the rules' bound", R"([{"chain_n": "4-2", "score": "1000000"}])",
         ranking(false)},
        {"an id that is no id", R"({"name": "a", "id": "p-9"})", create(false)},
        {"a name too long", R"({"name": "123456789", "id": "262280ed89d9c835bc228f9f45ff26fe"})",
         create(false)},
        {"1001 rows", "[" + [] {
             std::string rows = "{}";
             // Starts from one row and adds 1000, which makes 1001, one more than a ranking may
             // hold.
             for (int i = 1; i < 1001; ++i) {
                 rows += ",{}";
             }
             return rows;
         }() + "]", ranking(false)},
        {"deep nesting", std::string(50000, '[') + std::string(50000, ']'), ranking(false)},
        {"JSON text that is not UTF-8", "[{\"name\": \"\xc3\x28\"}]", ranking(false)},
    };
    for (const Lie& lie : lies) {
        server.Answer(200, lie.body);
        EXPECT_TRUE(lie.run(*this)) << lie.name;
    }
}

TEST_F(ApiTest, AStaleConfigurationHandleLeavesANewerOneAndNoneFailsClearly) {
    // Moves the fixture's handle out, so the configuration stays in place while config is free to
    // take the next one.
    Disposable stale = std::move(config);
    // Nothing is sent to this address; it only has to differ from the first so that HostName shows
    // which configuration is in force.
    Configure("http://127.0.0.1:1/other____x/");
    EXPECT_EQ(API::HostName(engine), "http://127.0.0.1:1/other____x/");
    // A handle may clear only the configuration it was returned for. Without that rule, letting go
    // of an old handle late would switch off the newer configuration.
    stale.Dispose();
    EXPECT_EQ(API::HostName(engine), "http://127.0.0.1:1/other____x/");
    // This is the handle of the configuration in force, so now HostName becomes empty.
    config.Dispose();
    EXPECT_EQ(API::HostName(engine), "");
    Heard<std::vector<Record>> heard;
    Disposable d = Listen(API::FetchRanking(engine), heard);
    // Checked without running a frame: with no configuration there is no client whose poll could
    // deliver the error, so it comes during Subscribe, unlike the missing player id, which waits
    // for a frame.
    EXPECT_TRUE(heard.OneFailure());
    EXPECT_NE(heard.message.find("not configured"), std::string::npos);
}

// Each engine has its own context: another engine is not configured by this
// one's Configure, and once configured sends to its own base URL with its
// own player id, whatever this one's handle does.
TEST_F(ApiTest, EachEngineSendsToItsOwnBaseUrlWithItsOwnId) {
    AnswerEveryEndpoint(server);
    HttpTestServer otherServer;
    AnswerEveryEndpoint(otherServer);
    // A second engine beside the fixture's. The first configuration must not be visible through
    // it, or two engines in one process would share a server and a player.
    platform::Engine other;
    EXPECT_EQ(API::HostName(other), "");
    EXPECT_TRUE(Run(API::FetchRanking(other)).OneFailure()) << "not configured";

    // Uses the same client, so the fixture's frames drive both engines, but another server,
    // another id and no trace.
    Disposable otherConfig =
        API::Configure(other, {&client, otherServer.BaseUrl(), [] { return "other-id"; }, nullptr});
    EXPECT_EQ(API::HostName(engine), server.BaseUrl());
    EXPECT_EQ(API::HostName(other), otherServer.BaseUrl());
    EXPECT_TRUE(Run(API::ScoreRegistIfNewRecord(other, "4-2", "8")).OneSuccess());
    EXPECT_TRUE(Run(API::ScoreRegistIfNewRecord(engine, "5-3", "120")).OneSuccess());
    EXPECT_TRUE(Run(API::FetchRanking(other)).OneSuccess());
    // The failed call on the unconfigured engine reached neither server, so this one has its
    // single registration and the other has the two requests made through its own engine.
    ASSERT_EQ(server.RequestCount(), 1u);
    EXPECT_EQ(server.Requests()[0].body, "id=p%2B1%2Fx&chainAndN=5-3&score=120");
    ASSERT_EQ(otherServer.RequestCount(), 2u);
    EXPECT_EQ(otherServer.Requests()[0].body, "id=other-id&chainAndN=4-2&score=8");
    EXPECT_EQ(otherServer.Requests()[1].target, HttpTestServer::PathOf("home/ranking.json"));
    // The other engine's requests are in its trace (none here), not in this one's.
    EXPECT_EQ(TraceEvents().size(), 2u);

    // Clears the first engine alone; the second keeps its address because its own handle is still
    // held.
    config.Dispose();
    EXPECT_EQ(API::HostName(engine), "");
    EXPECT_EQ(API::HostName(other), otherServer.BaseUrl());
}

TEST(ApiHostName, ComesFromTheOptionElseTheEnvironmentElseTheLocalServer) {
    const std::string a = "http://ranking.example:80/tileback____" + kTestToken + "/";
    const std::string b = "https://b.example/x/";
    // The option wins even though the environment is set as well.
    EXPECT_EQ(API::ChooseHostName(a, b.c_str()), a);
    // Null and empty differ: null means the variable is not set and the next source is used, while
    // a variable set to nothing is an error and not a silent fallback to the local server.
    EXPECT_EQ(API::ChooseHostName(std::nullopt, b.c_str()), b);
    EXPECT_THROW(API::ChooseHostName(std::nullopt, ""), std::invalid_argument)
        << "set but empty points nowhere";
    EXPECT_EQ(API::ChooseHostName(std::nullopt, nullptr), protocol::ServerDefaults::kBaseUrl);
    // CheckHostName answers with a complaint, so an empty string means accepted. The built-in
    // address has to pass the same rules as one given by hand.
    EXPECT_EQ(API::CheckHostName(protocol::ServerDefaults::kBaseUrl), "");
    EXPECT_EQ(std::string(protocol::ServerDefaults::kToken).size(), 100u);
}

TEST(ApiHostName, TheLocalServerIsFoundByTheTokenItKeepsInTheDataDirectory) {
    platform::testing::TempDirectory dir("tileback-api-local");
    // Without a token file the built-in address is used, so a missing file is not an error.
    EXPECT_EQ(API::LocalHostName(dir.Path().string()), protocol::ServerDefaults::kBaseUrl);
    std::filesystem::create_directories(dir.Path() / "server");
    const std::string token(100, 'Q');
    // The stream is a temporary and closes at the end of this statement, so the token is on disk
    // before it is read. The line end after it must not become part of the address.
    std::ofstream(dir.Path() / "server" / "token") << token << "\n";
    const std::string local = API::LocalHostName(dir.Path().string());
    EXPECT_EQ(local, "http://127.0.0.1:8080/ranking____" + token + "/");
    // The address found locally is handed in as the last resort and is used here since neither the
    // option nor the environment gives one.
    EXPECT_EQ(API::ChooseHostName(std::nullopt, nullptr, local), local);
    // Opening the file again replaces its content. Five characters are no token, so the result
    // falls back to the built-in address instead of an address that could not work.
    std::ofstream(dir.Path() / "server" / "token") << "short";
    EXPECT_EQ(API::LocalHostName(dir.Path().string()), protocol::ServerDefaults::kBaseUrl)
        << "a file that holds no token is passed over";
    // Ties the whole address to the parts it is made of, so changing the port, directory or token
    // in one place without the other is noticed.
    EXPECT_EQ(std::string(protocol::ServerDefaults::kBaseUrl),
              "http://127.0.0.1:" + std::to_string(protocol::ServerDefaults::kPort) + "/" +
                  protocol::ServerDefaults::kDirectory + "____" + protocol::ServerDefaults::kToken + "/");
}

TEST(ApiHostName, ABadBaseUrlIsRefusedInOneLineThatHidesTheToken) {
    const struct {
        std::string url;
        std::string complaint; // empty: accepted
    } cases[] = {
        {"http://h/", ""},
        {"HTTP://h:8/a/b____tok/", ""},
        {"https://h/x/", ""},
        {"ftp://h/x/", "must start with http:// or https://"},
        {"h/x/", "must start with http:// or https://"},
        {"http:///x/", "has no host"},
        {"http://", "has no host"},
        {"http://h/dir____" + kTestToken, "must end with \"/\""},
        {"http://h", "must end with \"/\""},
        {"http://h/x/?a=1/", "must not hold a query, a fragment, spaces or control characters"},
        {"http://h/x y/", "must not hold a query, a fragment, spaces or control characters"},
        {"http://h/x/\n", "must not hold a query, a fragment, spaces or control characters"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(API::CheckHostName(c.url), c.complaint) << c.url;
    }
    try {
        // The message names the source of the address, the option here and the environment
        // variable below, so the user knows which one to correct. What follows the four
        // underscores is replaced, as the message may be printed or logged.
        API::ChooseHostName("http://h/dir____" + kTestToken, nullptr);
        FAIL() << "a base URL without its final slash was accepted";
    } catch (const std::invalid_argument& e) {
        EXPECT_EQ(std::string(e.what()), "--base-url http://h/dir____<token>: must end with \"/\"");
    }
    try {
        // An address without the four underscores has nothing to hide and is shown in full.
        API::ChooseHostName(std::nullopt, "file:///etc/");
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_EQ(std::string(e.what()),
                  "TILEBACK_BASE_URL file:///etc/: must start with http:// or https://");
    }
}

} // namespace
} // namespace tileback
