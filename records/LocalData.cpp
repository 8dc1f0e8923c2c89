#include "records/LocalData.h"

#include "platform/core/ParseInt.h"
#include "records/LocalStorage.h"

#include <utility>

namespace tileback {

std::string LocalData::BestScore(platform::Engine& engine) {
    return Read(engine).bestScore.value_or("0");
}

void LocalData::SetBestScore(platform::Engine& engine, const std::string& text) {
    Rewrite(engine, [&](JsonModel::LocalData data) {
        data.bestScore = text;
        return data;
    });
}

std::optional<JsonModel::PlayerInfo> LocalData::PlayerInfo(platform::Engine& engine) {
    return Read(engine).playerInfo;
}

void LocalData::SetPlayerInfo(platform::Engine& engine,
                              const std::optional<JsonModel::PlayerInfo>& info) {
    Rewrite(engine, [&](JsonModel::LocalData data) {
        data.playerInfo = info;
        return data;
    });
}

int LocalData::ParseBestScore(std::string_view text) {
    const auto value =
        platform::ParseInt(text, platform::IntRange::Of<int>(), platform::Sign::MinusAllowed);
    return value ? static_cast<int>(*value) : 0;
}

JsonModel::LocalData LocalData::Read(platform::Engine& engine) {
    return LocalStorage::Of(engine).Read<JsonModel::LocalData>().value_or(JsonModel::LocalData{});
}

void LocalData::Write(platform::Engine& engine, const JsonModel::LocalData& data) {
    LocalStorage::Of(engine).Write(data);
}

void LocalData::Rewrite(platform::Engine& engine,
                        const std::function<JsonModel::LocalData(JsonModel::LocalData)>& update) {
    Write(engine, update(Read(engine)));
}

} // namespace tileback
