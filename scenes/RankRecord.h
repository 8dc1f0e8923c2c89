// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Disposable.h"
#include "platform/scene/Component.h"
#include "platform/scene/ComponentRegistry.h"
#include "records/JsonModel.h"

#include <cstdint>
#include <string>

namespace platform {
class Text;
}

namespace tileback {

// One row of the ranking table: the rank, the player's name, the settings
// the score was played with and the score, all shown as the server sent
// them, and a mark beside the settings when the server replayed the round.
// The rows of this device's player are yellow: a row is theirs when its
// "id" is the player's public handle (or, from an older server, the id).
// Its "Watch" asks the server for the record kept with the row's best and
// plays it back with the normal drawing, as the result screen's Watch plays
// the last round; a row with no record kept (an unverified best) says
// "No replay" on its button.
class RankRecord : public platform::Component {
public:
    static void Register(platform::ComponentRegistry& registry);

    // The colour of this player's own rows: (255, 235, 4).
    static constexpr platform::Color kSelfColor{1.0f, 0.92156863f, 0.015686275f, 1.0f};

    // Fills the row; `selfPlayerId` is this device's player id, or empty,
    // and `selfHandle` its public handle, or empty.
    void Set(int rank, const JsonModel::Record& record, const std::string& selfPlayerId,
             const std::string& selfHandle = "");
    // Fills the row at `rank` of one setting's ranking, yellow when `own`:
    // the server said which row is the player's, by its rank.
    void SetRanked(std::uint64_t rank, const JsonModel::Record& record, bool own);
    // Makes the row the gap between the first rows and the player's: "...",
    // with no mark and no Watch.
    void SetGap();

    platform::Text* rankTextUI = nullptr;
    platform::Text* nameTextUI = nullptr;
    platform::Text* chainAndNUI = nullptr;
    platform::Text* socreTextUI = nullptr;
    // The mark of a verified row: its text, set in the template, is shown
    // only on verified rows. Optional.
    platform::Text* verifiedMarkUI = nullptr;
    // The label of the row's Watch button.
    platform::Text* watchTextUI = nullptr;

    // The text the Watch button says when the row has no record to play.
    static constexpr const char* kNoReplayText = "No replay";

    void OnClickWatchButton();

private:
    // Shows `record` at `rank`: its texts, its mark when verified, and the
    // best its Watch asks for; yellow when `self`.
    void Fill(const std::string& rank, const JsonModel::Record& record, bool self);

    std::string id_;
    std::string chainAndN_;
    platform::Disposable fetch_;
};

} // namespace tileback
