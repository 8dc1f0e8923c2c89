// SPDX-License-Identifier: MIT
#include "scenes/RankRecord.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/Text.h"

namespace tileback {

void RankRecord::Register(platform::ComponentRegistry& registry) {
    registry.Register<RankRecord>("RankRecord")
        .Field("rankTextUI", &RankRecord::rankTextUI)
        .Field("nameTextUI", &RankRecord::nameTextUI)
        .Field("chainAndNUI", &RankRecord::chainAndNUI)
        .Field("socreTextUI", &RankRecord::socreTextUI)
        .Field("verifiedMarkUI", &RankRecord::verifiedMarkUI);
}

void RankRecord::Set(int rank, const JsonModel::Record& record, const std::string& selfPlayerId,
                     const std::string& selfHandle) {
    platform::Text* texts[] = {rankTextUI, nameTextUI, chainAndNUI, socreTextUI};
    const std::string values[] = {std::to_string(rank), record.name.value_or(""),
                                  record.chain_n.value_or(""), record.score.value_or("")};
    const bool self = record.id && (*record.id == selfPlayerId ||
                                    (!selfHandle.empty() && *record.id == selfHandle));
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

void RankRecord::SetRanked(std::uint64_t rank, const JsonModel::Record& record, bool own) {
    platform::Text* texts[] = {rankTextUI, nameTextUI, chainAndNUI, socreTextUI};
    const std::string values[] = {std::to_string(rank), record.name.value_or(""),
                                  record.chain_n.value_or(""), record.score.value_or("")};
    for (int i = 0; i < 4; ++i) {
        if (!texts[i]) {
            continue;
        }
        texts[i]->text = values[i];
        if (own) {
            texts[i]->color = kSelfColor;
        }
    }
}

void RankRecord::SetGap() {
    for (platform::Text* text : {rankTextUI, nameTextUI, chainAndNUI, socreTextUI}) {
        if (text) {
            text->text = text == rankTextUI ? "..." : "";
        }
    }
}

} // namespace tileback
