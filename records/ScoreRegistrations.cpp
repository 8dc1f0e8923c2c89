#include "records/ScoreRegistrations.h"

#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "records/API.h"
#include "records/LocalData.h"

namespace tileback {

void ScoreRegistrations::Awake() {
    Object().DontDestroyOnLoad();
}

void ScoreRegistrations::Start(platform::Engine& engine, std::string chainAndN, std::string score) {
    ScoreRegistrations& self = Instance(engine);
    const std::uint64_t id = self.nextId_++;
    auto series = std::make_unique<Series>();
    series->chainAndN = std::move(chainAndN);
    series->score = std::move(score);
    self.series_.emplace(id, std::move(series));
    self.Attempt(id);
}

void ScoreRegistrations::Attempt(std::uint64_t id) {
    Series& series = *series_.at(id);
    ++series.attempts;
    platform::Engine& engine = GetEngine();
    const auto info = LocalData::PlayerInfo(engine);
    if (info && info->id && !info->id->empty()) {
        Register(id);
        return;
    }
    series.attempt = API::CreatePlayerId(engine).Subscribe(
        [this, id](const JsonModel::PlayerInfo& issued) {
            // Another series (or the ranking scene) may have stored one meanwhile.
            const auto stored = LocalData::PlayerInfo(GetEngine());
            if (!stored || !stored->id || stored->id->empty()) {
                LocalData::SetPlayerInfo(GetEngine(), issued);
            }
            Register(id);
        },
        [this, id](std::exception_ptr) { Failed(id); });
}

void ScoreRegistrations::Register(std::uint64_t id) {
    Series& series = *series_.at(id);
    series.attempt =
        API::ScoreRegistIfNewRecord(GetEngine(), series.chainAndN, series.score)
            .Subscribe([this, id](const JsonModel::CheckRecord&) { series_.erase(id); },
                       [this, id](std::exception_ptr) { Failed(id); });
}

void ScoreRegistrations::Failed(std::uint64_t id) {
    Series& series = *series_.at(id);
    series.retry = GetEngine().scheduler.StartHeld(kRetryDelay, std::nullopt, [this, id] {
        if (series_.contains(id)) {
            Attempt(id);
        }
    });
}

} // namespace tileback
