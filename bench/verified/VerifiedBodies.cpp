// SPDX-License-Identifier: MIT
// Writes the bodies of verified registrations for the ranking server's
// benchmark (bench/ranking_server.sh), one a line: rounds the built-in player
// plays on the simulation core at 4-2 with the scene's own time limit, each
// registered many times over under round ids signed with the server's round
// key, every id its own (handed out at another millisecond, long enough ago
// for its round to have been played), for players chosen at random among
// the seeded ones.
//
//   verified-bodies KEY-FILE SCENES-DIR PLAYERS COUNT OUT-FILE

#include "platform/scene/Engine.h"
#include "platform/sim/Simulation.h"
#include "platform/visual/Camera.h"
#include "play/Autoplayer.h"
#include "play/PlayComponents.h"
#include "protocol/Base64Url.h"
#include "replay/RoundRecorder.h"
#include "replay/RoundSceneHash.h"
#include "server/RoundTickets.h"
#include "store/Storage.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using tileback::protocol::RoundRecord;

RoundRecord PlayRound(const std::string& scenes, std::uint64_t seed, std::uint64_t hash) {
    platform::Simulation sim(seed, scenes, {540.0f, 960.0f});
    platform::Engine& engine = sim.GetEngine();
    tileback::RegisterRoundComponents(engine.registry);
    tileback::Storage::Set(engine, "Chain", "4");
    tileback::Storage::Set(engine, "BackNum", "2");
    tileback::RoundRecorder recorder(sim, "bench");
    engine.scenes.beforeSceneWakes = [&](platform::Scene& scene) {
        if (scene.Name() == "Main") {
            engine.random.Seed(seed);
            recorder.Begin(seed, hash);
        }
    };
    engine.scenes.onLoadError = [](const std::string&) {};
    engine.scenes.LoadSceneNow("Main");
    tileback::Autoplayer player(
        0.8f,
        [&](platform::Vec3 world) {
            return platform::MainCamera(engine)->WorldToScreen(world, engine.screenSize);
        },
        [&](platform::InputEvent e) { sim.Push(std::move(e)); }, seed);
    std::optional<RoundRecord> record;
    while (!record) {
        sim.Step(1.0 / 60.0);
        player.Feed(engine);
        record = recorder.TakeFinished();
    }
    return *record;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::cerr << "usage: verified-bodies KEY-FILE SCENES-DIR PLAYERS COUNT OUT-FILE\n";
        return 2;
    }
    std::ifstream keyIn(argv[1]);
    std::string key;
    std::getline(keyIn, key);
    const std::string scenes = argv[2];
    const long players = std::stol(argv[3]);
    const long count = std::stol(argv[4]);
    const std::optional<std::uint64_t> hash = tileback::RoundSceneHash(scenes);
    if (key.empty() || !hash || players < 1 || count < 1) {
        std::cerr << "verified-bodies: no key, no scene data, or nothing to write\n";
        return 2;
    }
    constexpr int kRounds = 4;
    std::vector<RoundRecord> records;
    std::vector<std::string> encoded;
    std::size_t bytes = 0;
    for (int i = 0; i < kRounds; ++i) {
        records.push_back(PlayRound(scenes, 1000 + static_cast<std::uint64_t>(i), *hash));
        const std::string raw = records.back().Encode();
        bytes += raw.size();
        encoded.push_back(tileback::protocol::Base64Url::Encode(raw));
    }
    const tileback::server::RoundTickets tickets(key);
    const std::int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
    std::mt19937_64 random(7);
    std::ofstream out(argv[5]);
    char id[40];
    for (long i = 0; i < count; ++i) {
        std::snprintf(id, sizeof id, "%032lx",
                      static_cast<unsigned long>(1 + random() % static_cast<unsigned long>(players)));
        const std::size_t r = static_cast<std::size_t>(i % kRounds);
        // Handed out five minutes ago, at a millisecond of its own.
        const std::string roundId = tickets.Issue(id, records[r].seed, now - 5 * 60 * 1000 - i);
        out << "id=" << id << "&chainAndN=4-2&score=" << records[r].claimedScore
            << "&round_id=" << roundId << "&record=" << encoded[r] << "\n";
    }
    std::cout << "verified-bodies: " << count << " registrations of " << kRounds
              << " rounds, records of " << bytes / kRounds << " bytes on average\n";
    return out ? 0 : 1;
}
