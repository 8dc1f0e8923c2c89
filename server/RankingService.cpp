// SPDX-License-Identifier: MIT
#include "server/RankingService.h"

#include "platform/core/ParseInt.h"
#include "protocol/Fields.h"
#include "rules/ScoreRules.h"
#include "server/FormFields.h"
#include "protocol/PlayerName.h"
#include "server/RankingJson.h"
#include "server/SecureRandom.h"

#include <algorithm>
#include <cstddef>

namespace tileback::server {

Answer Answer::Refused(int status, std::string reason) {
    Answer a;
    a.status = status;
    a.body = reason + "\n";
    a.contentType = "text/plain; charset=utf-8";
    a.reason = std::move(reason);
    return a;
}

bool RankingService::IsPlayerId(std::string_view id) {
    if (id.size() != kIdBytes * 2) {
        return false;
    }
    for (const char c : id) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

std::optional<GameSettings> RankingService::ParseChainAndN(std::string_view text) {
    const auto settings = GameSettings::ParseMenuChainAndN(text);
    if (!settings || settings->ChainAndN() != text) {
        return std::nullopt;
    }
    return settings;
}

std::optional<int> RankingService::ParseScore(std::string_view text, GameSettings settings,
                                              std::string& error) {
    // Ten digits at most, leading zeros included: a longer text is no score.
    constexpr std::size_t kMaxScoreText = 10;
    if (text.size() > kMaxScoreText || !platform::IsDecimal(text)) {
        error = "score: not a decimal integer";
        return std::nullopt;
    }
    const int bound = ScoreRules::MaxScore(settings);
    const auto value = platform::ParseInt(text, {0, bound});
    if (!value) {
        error = "score: above " + std::to_string(bound) + ", the most a game of " +
                settings.ChainAndN() + " can reach";
        return std::nullopt;
    }
    error.clear();
    return static_cast<int>(*value);
}

Answer RankingService::UnknownId() {
    return Answer::Refused(protocol::FinalRefusal::kStatus, protocol::FinalRefusal::kUnknownId);
}

std::string RankingService::PlayerInfo(const PlayerRecord& player) const {
    std::string out = RankingJson::PlayerInfo(player);
    out.pop_back();
    out += ",\"";
    out += protocol::PlayerInfoKeys::kHandle;
    out += "\":";
    RankingJson::AppendString(out, handles_.Of(player.id));
    out.push_back('}');
    return out;
}

Answer RankingService::CreatePlayerId() {
    // 128 random bits do not collide in practice; the loop only makes sure.
    for (int attempt = 0; attempt < 3; ++attempt) {
        PlayerRecord player{SecureRandom::Hex(kIdBytes), std::string(protocol::PlayerName::kDefault)};
        if (store_.AddPlayer(player)) {
            Answer a;
            a.body = PlayerInfo(player);
            return a;
        }
    }
    return Answer::Refused(503, "could not find a free player id");
}

Answer RankingService::RegistIfNewRecord(std::string_view form) {
    std::string error;
    using Form = protocol::RegistForm;
    const auto fields = FormFields::Parse(form, Form::kOrder, error);
    if (!fields) {
        return Answer::Refused(400, error);
    }
    const std::string& id = fields->Get(Form::kId);
    if (!IsPlayerId(id)) {
        return Answer::Refused(400, "id: expected 32 lower-case hexadecimal digits");
    }
    const auto settings = ParseChainAndN(fields->Get(Form::kChainAndN));
    if (!settings) {
        return Answer::Refused(400, "chainAndN: expected chain-N with chain 4 to 6 and N 2 to 4");
    }
    const auto score = ParseScore(fields->Get(Form::kScore), *settings, error);
    if (!score) {
        return Answer::Refused(400, error);
    }
    // A registration without a round record: nothing to replay.
    if (store_.UnverifiedRule() == Unverified::Refuse) {
        return Answer::Refused(protocol::FinalRefusal::kStatus,
                               "unverified: this ranking takes only rounds it can replay");
    }
    switch (store_.RegisterIfNewRecord(id, settings->ChainAndN(), *score, RoundCheck{})) {
    case Registration::UnknownPlayer:
        return UnknownId();
    case Registration::NotNewRecord: {
        Answer a;
        a.body = RankingJson::CheckRecord(false);
        return a;
    }
    case Registration::NewRecord:
        break;
    }
    Answer a;
    a.body = RankingJson::CheckRecord(true);
    return a;
}

Answer RankingService::UpdatePlayerName(std::string_view form) {
    std::string error;
    using Form = protocol::UpdateNameForm;
    const auto fields = FormFields::Parse(form, Form::kOrder, error);
    if (!fields) {
        return Answer::Refused(400, error);
    }
    const std::string& id = fields->Get(Form::kId);
    if (!IsPlayerId(id)) {
        return Answer::Refused(400, "id: expected 32 lower-case hexadecimal digits");
    }
    const std::string& name = fields->Get(Form::kName);
    if (const std::string problem = protocol::PlayerName::Problem(name); !problem.empty()) {
        return Answer::Refused(400, problem);
    }
    const auto player = store_.Rename(id, name);
    if (!player) {
        return UnknownId();
    }
    Answer a;
    a.body = PlayerInfo(*player);
    return a;
}

Answer RankingService::PlayerHandle(std::string_view form) {
    std::string error;
    using Form = protocol::HandleForm;
    const auto fields = FormFields::Parse(form, Form::kOrder, error);
    if (!fields) {
        return Answer::Refused(400, error);
    }
    const std::string& id = fields->Get(Form::kId);
    if (!IsPlayerId(id)) {
        return Answer::Refused(400, "id: expected 32 lower-case hexadecimal digits");
    }
    if (!store_.PlayerExists(id)) {
        return UnknownId();
    }
    Answer a;
    a.body = std::string("{\"") + protocol::PlayerInfoKeys::kHandle + "\":";
    RankingJson::AppendString(a.body, handles_.Of(id));
    a.body.push_back('}');
    return a;
}

Answer RankingService::RankingFor(std::string_view form) {
    std::string error;
    const auto fields = FormFields::Parse(form, protocol::RankingForm::kOrder, error);
    if (!fields) {
        return Answer::Refused(400, error);
    }
    const std::string& id = fields->Get(protocol::RankingForm::kId);
    if (!IsPlayerId(id)) {
        return Answer::Refused(400, "id: expected 32 lower-case hexadecimal digits");
    }
    const std::shared_ptr<const std::string> shared = Ranking();
    std::vector<RankingRow> own = store_.OwnHiddenRows(id);
    Answer a;
    if (own.empty()) {
        a.body = *shared;
        return a;
    }
    // The player's own rows among the shown ones, after those of equal score
    // (reached earlier, or at worst tied), and the first kRows of them all.
    std::vector<RankingRow> rows;
    {
        std::lock_guard lock(cacheMutex_);
        rows = cachedRows_;
    }
    const std::string handle = handles_.Of(id);
    for (RankingRow& row : own) {
        row.id = handle;
        const auto at = std::find_if(rows.begin(), rows.end(),
                                     [&](const RankingRow& r) { return r.score < row.score; });
        rows.insert(at, std::move(row));
    }
    if (rows.size() > RankingStore::kRows) {
        rows.resize(RankingStore::kRows);
    }
    a.body = RankingJson::Ranking(rows);
    return a;
}

std::shared_ptr<const std::string> RankingService::CachedRanking() {
    const std::optional<std::uint64_t> stamp = store_.KnownStamp();
    if (!stamp) {
        return nullptr;
    }
    std::lock_guard lock(cacheMutex_);
    return cached_ && cachedStamp_ >= *stamp ? cached_ : nullptr;
}

std::shared_ptr<const std::string> RankingService::Ranking() {
    const std::uint64_t stamp = store_.ChangeStamp();
    const auto current = [&]() -> std::shared_ptr<const std::string> {
        std::lock_guard lock(cacheMutex_);
        return cached_ && cachedStamp_ >= stamp ? cached_ : nullptr;
    };
    if (auto body = current()) {
        return body;
    }
    // One thread renders; the others wait for it and take its result.
    std::lock_guard render(renderMutex_);
    if (auto body = current()) {
        return body;
    }
    RankingSnapshot snapshot = store_.Ranking();
    // The ranking shows each player's handle, never the id.
    for (RankingRow& row : snapshot.rows) {
        row.id = handles_.Of(row.id);
    }
    auto body = std::make_shared<const std::string>(RankingJson::Ranking(snapshot.rows));
    ++renders_;
    std::lock_guard lock(cacheMutex_);
    cachedStamp_ = snapshot.stamp;
    cached_ = body;
    cachedRows_ = std::move(snapshot.rows);
    return body;
}

} // namespace tileback::server
