#include "records/LocalData.h"

#include "platform/core/ParseInt.h"
#include "records/LocalStorage.h"

#include <utility>

namespace tileback {

std::string LocalData::BestScore() {
    return Read().bestScore.value_or("0");
}

void LocalData::SetBestScore(const std::string& text) {
    Rewrite([&](JsonModel::LocalData data) {
        data.bestScore = text;
        return data;
    });
}

std::optional<JsonModel::PlayerInfo> LocalData::PlayerInfo() {
    return Read().playerInfo;
}

void LocalData::SetPlayerInfo(const std::optional<JsonModel::PlayerInfo>& info) {
    Rewrite([&](JsonModel::LocalData data) {
        data.playerInfo = info;
        return data;
    });
}

int LocalData::ParseBestScore(std::string_view text) {
    const auto value =
        platform::ParseInt(text, platform::IntRange::Of<int>(), platform::Sign::MinusAllowed);
    return value ? static_cast<int>(*value) : 0;
}

JsonModel::LocalData LocalData::Read() {
    return LocalStorage::Read<JsonModel::LocalData>().value_or(JsonModel::LocalData{});
}

void LocalData::Write(const JsonModel::LocalData& data) {
    LocalStorage::Write(data);
}

void LocalData::Rewrite(const std::function<JsonModel::LocalData(JsonModel::LocalData)>& update) {
    Write(update(Read()));
}

} // namespace tileback
