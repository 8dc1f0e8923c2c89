// SPDX-License-Identifier: MIT
#include "scenes/RankRecord.h"

#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Text.h"
#include "protocol/Base64Url.h"
#include "protocol/RoundRecord.h"
#include "records/API.h"
#include "replay/LastRound.h"

namespace tileback {

// Fills one row of a ranking and lets its replay be asked for. Set, SetRanked and SetGap write the
// row; the first two go through Fill, which also keeps the id and chain_n that a later click
// needs. OnClickWatchButton fetches the round's record with them, decodes it and leaves it in
// LastRound.
void RankRecord::Register(platform::ComponentRegistry& registry) {
    registry.Register<RankRecord>("RankRecord")
        .Field("rankTextUI", &RankRecord::rankTextUI)
        .Field("nameTextUI", &RankRecord::nameTextUI)
        .Field("chainAndNUI", &RankRecord::chainAndNUI)
        .Field("socreTextUI", &RankRecord::socreTextUI)
        .Field("verifiedMarkUI", &RankRecord::verifiedMarkUI)
        .Field("watchTextUI", &RankRecord::watchTextUI)
        .Method("OnClickWatchButton", &RankRecord::OnClickWatchButton);
}

void RankRecord::OnClickWatchButton() {
    // A gap, or a record without an id or chain_n, leaves these empty, and then there is nothing
    // to ask for.
    if (id_.empty() || chainAndN_.empty()) {
        return;
    }
    platform::Engine& engine = GetEngine();
    engine.trace.Write("rowWatch", {{"chain_n", chainAndN_}});
    // Shared by the failed request and the unreadable answer: the player sees one text, and the
    // trace gets the reason.
    const auto noReplay = [this](const std::string& why) {
        if (watchTextUI) {
            watchTextUI->text = kNoReplayText;
        }
        GetEngine().trace.Write("rowReplayMissing", {{"why", why}});
    };
    // Drops the request of an earlier click before a new one starts, so the row follows one answer
    // at a time.
    fetch_.Dispose();
    fetch_ = API::FetchRoundRecord(engine, id_, chainAndN_)
                 .Subscribe(
                     [this, noReplay](const JsonModel::RoundRecord& answer) {
                         // A missing record is decoded as an empty string, so it takes the same
                         // path as one that arrived.
                         const std::optional<std::string> bytes =
                             protocol::Base64Url::Decode(answer.record.value_or(""));
                         protocol::RoundRecordRead read =
                             protocol::RoundRecord::Decode(bytes.value_or(""));
                         // Either decoding can fail. Whether bytes has a value tells which did,
                         // and so which reason is traced.
                         if (!bytes || !read.record) {
                             noReplay(bytes ? read.error : "not base64url");
                             return;
                         }
                         LastRound& last = GetEngine().services.Get<LastRound>();
                         // The decoded record is moved into the shared service and flagged as
                         // asked for; this row keeps no copy.
                         last.asked = std::move(read.record);
                         last.watchAsked = true;
                     },
                     [noReplay](std::exception_ptr) { noReplay("no record from the server"); });
}

void RankRecord::Set(int rank, const JsonModel::Record& record, const std::string& selfPlayerId,
                     const std::string& selfHandle) {
    // The row is the player's own if its id equals the player id or the handle. An empty handle is
    // left out, or it would match a record whose id is empty.
    const bool self = record.id && (*record.id == selfPlayerId ||
                                    (!selfHandle.empty() && *record.id == selfHandle));
    Fill(std::to_string(rank), record, self);
}

void RankRecord::SetRanked(std::uint64_t rank, const JsonModel::Record& record, bool own) {
    Fill(std::to_string(rank), record, own);
}

void RankRecord::SetGap() {
    for (platform::Text* text : {rankTextUI, nameTextUI, chainAndNUI, socreTextUI}) {
        if (text) {
            // Only the rank column shows the dots; the others are blanked, since the row may have
            // held a record before.
            text->text = text == rankTextUI ? "..." : "";
        }
    }
    // A gap has no best to mark or to watch.
    id_.clear();
    chainAndN_.clear();
    if (verifiedMarkUI) {
        verifiedMarkUI->Object().SetActive(false);
    }
    // Hides the parent of the watch text, and with it the text.
    if (watchTextUI && watchTextUI->Object().Parent()) {
        watchTextUI->Object().Parent()->SetActive(false);
    }
}

void RankRecord::Fill(const std::string& rank, const JsonModel::Record& record, bool self) {
    // The two arrays are matched by index, so their order must stay the same, and the loop's bound
    // of 4 must follow their length.
    platform::Text* texts[] = {rankTextUI, nameTextUI, chainAndNUI, socreTextUI};
    const std::string values[] = {rank, record.name.value_or(""), record.chain_n.value_or(""),
                                  record.score.value_or("")};
    // Kept for a later click on the watch button; missing values become empty and make that click
    // do nothing.
    id_ = record.id.value_or("");
    chainAndN_ = record.chain_n.value_or("");
    if (verifiedMarkUI) {
        verifiedMarkUI->Object().SetActive(record.verified);
        if (self) {
            verifiedMarkUI->color = kSelfColor;
        }
    }
    for (int i = 0; i < 4; ++i) {
        if (!texts[i]) {
            continue;
        }
        texts[i]->text = values[i];
        if (self) {
            texts[i]->color = kSelfColor;
        }
    }
}

} // namespace tileback
