/*
 * Gives typed access to single fields of a record that is loaded and saved as a whole through
 * LocalStorage. A getter loads the record and picks one field; a setter passes Rewrite a function
 * that changes one field of the loaded record, so the other is saved again with it.
 */
#include "records/LocalData.h"

#include "records/LocalStorage.h"

#include <charconv>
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
    int value = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    auto [end, error] = std::from_chars(first, last, value);
    // from_chars stops at the first character it can't use, so "12a" parses as 12 but gives 0
    // here.
    if (error != std::errc() || end != last) {
        return 0;
    }
    return value;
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
