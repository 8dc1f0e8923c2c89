// SPDX-License-Identifier: MIT
// A round played on the simulation core alone: this program links no
// drawing, fonts, window, SDL or network, and still plays the real scene
// data to its final score, the score the whole game reaches from the same
// seed and the same player.

#include "platform/scene/Engine.h"
#include "platform/sim/Simulation.h"
#include "platform/visual/Camera.h"
#include "play/Autoplayer.h"
#include "play/GameController.h"
#include "play/PlayComponents.h"
#include "play/TimeKeeper.h"
#include "store/Storage.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <optional>
#include <string>

namespace tileback {
namespace {

struct Round {
    std::string chain, backNum;
    std::uint64_t seed;
    float skill;
};

// The score a round ends with on the core: its controller writes it to the
// store when the time-up effect ends.
std::optional<std::string> PlayOnCore(const Round& r, double timeLimit) {
    platform::Simulation sim(r.seed, TILEBACK_SOURCE_DIR "/scenes-data", {540.0f, 960.0f});
    platform::Engine& engine = sim.GetEngine();
    RegisterRoundComponents(engine.registry);
    Storage::Set(engine, "Chain", r.chain);
    Storage::Set(engine, "BackNum", r.backNum);
    engine.scenes.LoadSceneNow("Main");
    engine.scenes.FindObjectOfType<TimeKeeper>()->timeLimit = static_cast<float>(timeLimit);
    Autoplayer player(
        r.skill,
        [&](platform::Vec3 world) {
            return platform::MainCamera(engine)->WorldToScreen(world, engine.screenSize);
        },
        [&](platform::InputEvent e) { sim.Push(std::move(e)); }, r.seed);
    // Past the limit: the opening run, the countdown and the time-up effect.
    const int frames = static_cast<int>((timeLimit + 30.0) * 60.0);
    for (int i = 0; i < frames && !Storage::Contains(engine, "Score"); ++i) {
        sim.Step(1.0 / 60.0);
        player.Feed(engine);
    }
    return Storage::Get(engine, "Score");
}

// The score the whole game writes to the store, from its trace.
std::optional<std::string> PlayOnGame(const Round& r, double timeLimit) {
    platform::testing::TempDirectory dir;
    const std::string trace = dir / "trace.jsonl";
    const std::string command =
        std::string(TILEBACK_GAME_BINARY) + " --headless --scene Main --scenes-dir " +
        TILEBACK_SOURCE_DIR + "/scenes-data --data-dir " + (dir / "data") + " --base-url " +
        "http://127.0.0.1:9/tileback____" + std::string(100, 'x') + "/ --set Chain=" + r.chain +
        " --set BackNum=" + r.backNum + " --seed " + std::to_string(r.seed) +
        " --autoplay=" + std::to_string(r.skill) + " --time-limit " + std::to_string(timeLimit) +
        " --seconds " + std::to_string(timeLimit + 30.0) + " --trace " + trace + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
        return std::nullopt;
    }
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) {
    }
    if (::pclose(pipe) != 0) {
        ADD_FAILURE() << "the game failed: " << command;
    }
    std::ifstream in(trace);
    std::optional<std::string> score;
    for (std::string line; std::getline(in, line);) {
        const auto event = nlohmann::json::parse(line);
        if (event.value("type", "") == "store" && event.value("key", "") == "Score") {
            score = event.value("value", "");
        }
    }
    return score;
}

TEST(RoundOnTheCore, PlaysToTheScoreTheWholeGameReaches) {
    const double timeLimit = 20.0;
    for (const Round& r : {Round{"4", "2", 3, 1.0f}, Round{"6", "4", 11, 0.7f}}) {
        SCOPED_TRACE(r.chain + "-" + r.backNum + " seed " + std::to_string(r.seed));
        const auto core = PlayOnCore(r, timeLimit);
        ASSERT_TRUE(core.has_value()) << "the round never ended";
        EXPECT_GT(std::stoi(*core), 0) << "the player scored nothing";
        EXPECT_EQ(core, PlayOnGame(r, timeLimit));
    }
}

} // namespace
} // namespace tileback
