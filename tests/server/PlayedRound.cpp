// SPDX-License-Identifier: MIT
#include "PlayedRound.h"

#include "platform/scene/Engine.h"
#include "platform/sim/Simulation.h"
#include "platform/visual/Camera.h"
#include "play/Autoplayer.h"
#include "play/PlayComponents.h"
#include "play/TimeKeeper.h"
#include "replay/RoundRecorder.h"
#include "replay/RoundSceneHash.h"
#include "store/Storage.h"

#include <gtest/gtest.h>

#include <optional>

namespace tileback::server::test {

std::string GameScenes() {
    return std::string(TILEBACK_SOURCE_DIR) + "/scenes-data";
}

protocol::RoundRecord PlayRound(int chain, int backNum, std::uint64_t seed, float skill,
                                double timeLimit) {
    platform::Simulation sim(seed, GameScenes(), {540.0f, 960.0f});
    platform::Engine& engine = sim.GetEngine();
    RegisterRoundComponents(engine.registry);
    Storage::Set(engine, "Chain", std::to_string(chain));
    Storage::Set(engine, "BackNum", std::to_string(backNum));
    RoundRecorder recorder(sim, "test");
    const std::optional<std::uint64_t> hash = RoundSceneHash(GameScenes());
    EXPECT_TRUE(hash.has_value());
    engine.scenes.beforeSceneWakes = [&](platform::Scene& scene) {
        if (scene.Name() == "Main") {
            engine.random.Seed(seed);
            recorder.Begin(seed, hash.value_or(0));
        }
    };
    engine.scenes.onLoadError = [](const std::string&) {};
    engine.scenes.LoadSceneNow("Main");
    engine.scenes.FindObjectOfType<TimeKeeper>()->timeLimit = static_cast<float>(timeLimit);
    Autoplayer player(
        skill,
        [&](platform::Vec3 world) {
            return platform::MainCamera(engine)->WorldToScreen(world, engine.screenSize);
        },
        [&](platform::InputEvent e) { sim.Push(std::move(e)); }, seed);
    std::optional<protocol::RoundRecord> record;
    // Until the round has ended, which a round of the game always does.
    while (!record) {
        sim.Step(1.0 / 60.0);
        player.Feed(engine);
        record = recorder.TakeFinished();
    }
    return *record;
}

} // namespace tileback::server::test
