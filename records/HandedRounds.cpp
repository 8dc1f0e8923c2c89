// SPDX-License-Identifier: MIT
#include "records/HandedRounds.h"

#include "platform/core/Disposable.h"
#include "platform/scene/Engine.h"
#include "records/API.h"
#include "records/LocalData.h"

#include <charconv>

namespace tileback {

namespace {

struct Handed {
    std::optional<HandedRounds::Round> answered;
    platform::Disposable request;
};

} // namespace

namespace {

void RequestRound(platform::Engine& engine) {
    Handed& handed = engine.services.Get<Handed>();
    handed.request = API::RequestRound(engine).Subscribe(
        [&engine](const JsonModel::Round& round) {
            // The answer's seed is 1 to 20 digits (ApiJson checked); past 64 bits it is no seed.
            std::uint64_t seed = 0;
            const std::string& text = *round.seed;
            const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seed);
            if (ec != std::errc() || end != text.data() + text.size()) {
                return;
            }
            engine.services.Get<Handed>().answered = HandedRounds::Round{*round.round_id, seed};
            engine.trace.Write("roundHandedOut", {{"seed", text}});
        },
        [](std::exception_ptr) {
            // Played from a seed of the game's own, and registered unverified.
        });
}

} // namespace

void HandedRounds::Ask(platform::Engine& engine) {
    Handed& handed = engine.services.Get<Handed>();
    handed.request.Dispose();
    handed.answered.reset();
    const auto info = LocalData::PlayerInfo(engine);
    if (info && info->id && !info->id->empty()) {
        RequestRound(engine);
        return;
    }
    // A round is handed to a player: a device without an identity gets one
    // first, as its first registration would.
    handed.request = API::CreatePlayerId(engine).Subscribe(
        [&engine](const JsonModel::PlayerInfo& issued) {
            LocalData::StoreIssuedIdentity(engine, issued);
            RequestRound(engine);
        },
        [](std::exception_ptr) {});
}

bool HandedRounds::Answered(platform::Engine& engine) {
    const Handed* handed = engine.services.Find<Handed>();
    return handed && handed->answered.has_value();
}

std::optional<HandedRounds::Round> HandedRounds::Take(platform::Engine& engine) {
    Handed* handed = engine.services.Find<Handed>();
    if (!handed) {
        return std::nullopt;
    }
    handed->request.Dispose();
    std::optional<Round> round = std::move(handed->answered);
    handed->answered.reset();
    return round;
}

} // namespace tileback
