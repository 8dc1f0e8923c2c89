// SPDX-License-Identifier: MIT
#include "app/GameHooks.h"

#include "app/App.h"
#include "records/API.h"
#include "support/HttpTestServer.h"

#include "support/TempDirectory.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tileback {
namespace {

using platform::testing::HttpTestServer;
using platform::testing::kTestToken;

// Starts the app inside the test process with the game's own hooks, and checks how it treats its
// server address, data directory and token. Two tests expect Start to throw an AppError with exit
// code 2 and an exact message. The third runs frames against a local HTTP server until a ranking
// request ends, then reads the trace file back. Each begins with these headless options on the
// Title scene and sets on them what it needs.
Options Headless() {
    Options options;
    options.headless = true;
    options.scene = "Title";
    options.scenesDir = std::string(TILEBACK_SOURCE_DIR) + "/scenes-data";
    return options;
}

TEST(GameHooksNetwork, ABadBaseUrlStopsTheStartInOneLineWithoutTheToken) {
    Options options = Headless();
    // The address ends in the token instead of a slash. The message must show <token> in its
    // place, so the test covers both the refusal and the masking.
    options.baseUrl = "http://127.0.0.1:1/tileback____" + kTestToken;
    App app(options, MakeGameHooks(options));
    try {
        app.Start();
        FAIL() << "a base URL without its final slash was accepted";
    } catch (const AppError& e) {
        EXPECT_EQ(e.exitCode, 2);
        EXPECT_EQ(std::string(e.what()),
                  "--base-url http://127.0.0.1:1/tileback____<token>: must end with \"/\"");
    }
}

// An environment variable set but empty points nowhere: the start stops in
// one line rather than fall back on the player's own directory or server.
TEST(GameHooksNetwork, AnEmptyDataDirectoryOrBaseUrlInTheEnvironmentStopsTheStart) {
    const struct {
        const char* variable;
        std::string message;
    } cases[] = {
        {"TILEBACK_DATA_DIR", "TILEBACK_DATA_DIR: is set but empty"},
        {"TILEBACK_BASE_URL", "TILEBACK_BASE_URL: is set but empty"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variable);
        // The value is copied because setenv may invalidate the pointer from getenv. The optional
        // keeps unset apart from empty, so that the variable can be put back exactly.
        const char* before = std::getenv(c.variable);
        const std::optional<std::string> kept =
            before ? std::optional<std::string>(before) : std::nullopt;
        ::setenv(c.variable, "", 1);
        Options options = Headless();
        App app(options, MakeGameHooks(options));
        try {
            app.Start();
            // ADD_FAILURE lets the test go on, whereas FAIL would return from it and leave the
            // variable empty for later tests.
            ADD_FAILURE() << "an empty " << c.variable << " was taken";
        } catch (const AppError& e) {
            EXPECT_EQ(e.exitCode, 2);
            EXPECT_EQ(std::string(e.what()), c.message);
        }
        if (kept) {
            ::setenv(c.variable, kept->c_str(), 1);
        } else {
            ::unsetenv(c.variable);
        }
    }
}

TEST(GameHooksNetwork, TheFrameLoopPollsTheClientThatTheApiUses) {
    HttpTestServer server;
    server.Answer(200, R"([{"id":"0cc175b9c0f1b6a831c399e269772661","name":"n","chain_n":"5-3","score":"9"}])");
    // The process number keeps test processes running at the same time from writing to one trace
    // file.
    const auto trace = std::filesystem::temp_directory_path() /
                       ("tileback-hooks-" + std::to_string(::getpid()) + ".jsonl");
    // A data directory of its own: the shared one may hold another test's
    // pending registrations, which a start sends first.
    platform::testing::TempDirectory data;
    Options options = Headless();
    options.baseUrl = server.BaseUrl();
    options.trace = trace.string();
    options.dataDir = data.Path().string();
    {
        // The app lives in an inner block so that it is destroyed before the trace is read.
        App app(options, MakeGameHooks(options));
        app.Start();
        EXPECT_EQ(API::HostName(app.GetEngine()), server.BaseUrl());
        std::size_t rows = 0;
        bool ended = false;
        // The callbacks write to `rows` and `ended` by reference, so both are declared before the
        // subscription and outlive it.
        platform::Disposable d =
            API::FetchRanking(app.GetEngine())
                .Subscribe([&](const std::vector<JsonModel::Record>& r) { rows = r.size(); },
                           [&](auto) { ended = true; }, [&] { ended = true; });
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!ended && std::chrono::steady_clock::now() < limit) {
            // The request finishes only if running frames drives the client; the time limit turns
            // a stalled one into a failed check rather than a hang.
            app.RunFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(rows, 1u);
        EXPECT_EQ(server.RequestCount(), 1u);
    }
    std::ifstream in(trace);
    std::vector<nlohmann::json> network;
    std::string text;
    for (std::string line; std::getline(in, line);) {
        text += line + "\n";
        nlohmann::json event = nlohmann::json::parse(line);
        // Only network events are compared, without their time and frame, which vary from run to
        // run. The order of the rest still counts.
        if (event["type"] == "request" || event["type"] == "outcome") {
            event.erase("t");
            event.erase("frame");
            network.push_back(event);
        }
    }
    const std::vector<nlohmann::json> expected = {
        {{"type", "request"}, {"method", "GET"}, {"path", "home/ranking.json"}},
        {{"type", "outcome"}, {"path", "home/ranking.json"}, {"status", 200}, {"ok", true}},
    };
    EXPECT_EQ(network, expected);
    // Searches every line of the trace, not just the network events kept above.
    EXPECT_EQ(text.find(kTestToken), std::string::npos);
    std::filesystem::remove(trace);
}

} // namespace
} // namespace tileback
