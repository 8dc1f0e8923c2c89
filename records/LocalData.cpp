// SPDX-License-Identifier: MIT
#include "records/LocalData.h"

#include "platform/core/ParseInt.h"
#include "platform/scene/Engine.h"
#include "records/LocalStorage.h"

#include <utility>

namespace tileback {

namespace {

// An identity with an empty id counts as none, so StoreIssuedIdentity may replace it.
bool HasId(const std::optional<JsonModel::PlayerInfo>& info) {
    return info && info->id && !info->id->empty();
}

} // namespace

std::string LocalData::BestScore(platform::Engine& engine) {
    return Read(engine).bestScore.value_or("0");
}

LocalData::BestAfter LocalData::RaiseBestScore(platform::Engine& engine,
                                               const std::string& text) {
    // Text that is no number from 0 to the largest int leaves this empty, and the best then stays
    // as it is.
    const auto score = platform::ParseInt(text, {0, platform::IntRange::Of<int>().max});
    BestAfter after{"0", false};
    // The comparison runs inside the update, on the very data it would change, and not on an
    // earlier read. With 1200 stored, 1200 changes nothing and 1201 is a new best.
    Rewrite(engine, [&](JsonModel::LocalData data) -> std::optional<JsonModel::LocalData> {
        // The stored text passed LocalStorage::CheckStored: digits within range.
        const std::int64_t stored =
            data.bestScore ? platform::ParseInt(*data.bestScore, platform::IntRange::Of<int>())
                                 .value_or(0)
                           : 0;
        if (!score || *score <= stored) {
            after.best = data.bestScore.value_or("0");
            return std::nullopt;
        }
        data.bestScore = std::to_string(*score);
        after = {*data.bestScore, true};
        return data;
    });
    return after;
}

std::optional<JsonModel::PlayerInfo> LocalData::PlayerInfo(platform::Engine& engine) {
    return Read(engine).playerInfo;
}

// The first identity wins: one that already has an id is kept and returned in place of `issued`,
// so callers must go on with the result and not with what they passed in.
std::optional<JsonModel::PlayerInfo>
LocalData::StoreIssuedIdentity(platform::Engine& engine, const JsonModel::PlayerInfo& issued) {
    std::optional<JsonModel::PlayerInfo> now;
    bool dropped = false;
    Rewrite(engine, [&](JsonModel::LocalData data) -> std::optional<JsonModel::LocalData> {
        if (HasId(data.playerInfo)) {
            now = data.playerInfo;
            dropped = true;
            return std::nullopt;
        }
        // Replaces the whole record, including a name kept there without an id.
        data.playerInfo = issued;
        now = issued;
        return data;
    });
    // The ids themselves are the players' secrets: the trace never shows them.
    engine.trace.Write("identity",
                       {{"stored", !dropped},
                        {"why", dropped ? "an identity was stored first; the answer is dropped"
                                        : "none was stored"}});
    return now;
}

bool LocalData::SetPlayerName(platform::Engine& engine, const std::string& name) {
    bool stored = false;
    Rewrite(engine, [&](JsonModel::LocalData data) -> std::optional<JsonModel::LocalData> {
        // A name needs a player record to go into. One without an id will do here, unlike in
        // StoreIssuedIdentity.
        if (!data.playerInfo) {
            return std::nullopt;
        }
        stored = true;
        data.playerInfo->name = name;
        return data;
    });
    return stored;
}

// Overwrites without looking at what is stored; an absent `info` removes the identity. The best
// score is carried over.
void LocalData::SetPlayerInfo(platform::Engine& engine,
                              const std::optional<JsonModel::PlayerInfo>& info) {
    Rewrite(engine, [&](JsonModel::LocalData data) -> std::optional<JsonModel::LocalData> {
        data.playerInfo = info;
        return data;
    });
}

// Unlike RaiseBestScore this admits a minus sign. Text that cannot be read, or is out of int's
// range, gives 0.
int LocalData::ParseBestScore(std::string_view text) {
    const auto value =
        platform::ParseInt(text, platform::IntRange::Of<int>(), platform::Sign::MinusAllowed);
    return value ? static_cast<int>(*value) : 0;
}

// When storage yields no record, callers get one with its fields absent, so they need no case for
// it.
JsonModel::LocalData LocalData::Read(platform::Engine& engine) {
    return LocalStorage::Of(engine).Read<JsonModel::LocalData>().value_or(JsonModel::LocalData{});
}

// An update is handed the whole record and returns the whole record, so fields it does not touch
// survive. Returning nullopt means there is nothing to change.
void LocalData::Rewrite(
    platform::Engine& engine,
    const std::function<std::optional<JsonModel::LocalData>(JsonModel::LocalData)>& update) {
    LocalStorage::Of(engine).Update<JsonModel::LocalData>(
        [&](const std::optional<JsonModel::LocalData>& current) {
            return update(current.value_or(JsonModel::LocalData{}));
        });
}

} // namespace tileback
