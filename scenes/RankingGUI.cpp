// SPDX-License-Identifier: MIT
#include "scenes/RankingGUI.h"

#include "settings/Texts.h"

#include "platform/rx/Rx.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneLoader.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "protocol/PlayerName.h"
#include "records/API.h"
#include "records/LocalData.h"
#include "records/PendingWork.h"
#include "records/PlayerHandle.h"
#include "records/ScoreRegistrations.h"
#include "scenes/RankRecord.h"

#include <algorithm>

namespace tileback {

namespace {

using platform::Vec3;

// The length of UTF-8 text in UTF-16 code units: a character outside the
// basic plane (four UTF-8 bytes) takes two; a stray byte counts as one.
std::size_t Utf16Length(const std::string& text) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t bytes = lead < 0x80    ? 1
                                  : lead >= 0xF0 ? 4
                                  : lead >= 0xE0 ? 3
                                  : lead >= 0xC0 ? 2
                                                 : 1;
        units += bytes == 4 ? 2 : 1;
        i += bytes;
    }
    return units;
}

std::string StoredPlayerId(platform::Engine& engine) {
    const auto info = LocalData::PlayerInfo(engine);
    return info && info->id ? *info->id : "";
}

} // namespace

void RankingGUI::Register(platform::ComponentRegistry& registry) {
    registry.Register<RankingGUI>("RankingGUI")
        .Field("rankingPanel", &RankingGUI::rankingPanel)
        .Field("rankingTable", &RankingGUI::rankingTable)
        .Field("rankRecordPrefab", &RankingGUI::rankRecordPrefab)
        .Field("nameInputField", &RankingGUI::nameInputField)
        .Field("messageText", &RankingGUI::messageText)
        .Field("nameChangeButton", &RankingGUI::nameChangeButton)
        .Method("Show", &RankingGUI::Show)
        .Method("Hide", &RankingGUI::Hide)
        .Method("OnEndEditName", &RankingGUI::OnEndEditName)
        .Method("OnClickNameChangeButton", &RankingGUI::OnClickNameChangeButton);
}

bool RankingGUI::isInvalidName(const std::string& name) {
    // Beside the length, what the ranking would refuse as unreadable (only
    // spaces, characters that hide or turn the text) is refused here first.
    return name.empty() || Utf16Length(name) > static_cast<std::size_t>(maxLength) ||
           !protocol::PlayerName::Unreadable(name).empty();
}

std::string RankingGUI::InvalidNameMessage(Language language) {
    return Texts::Format(Texts::Translate(language, "Enter a name of 1 to {0} characters"),
                         {std::to_string(maxLength)});
}

std::string RankingGUI::NamePlaceholder(Language language) {
    return Texts::Format(Texts::Translate(language, "Your name, 1 to {0} characters"),
                         {std::to_string(maxLength)});
}

void RankingGUI::Awake() {
    if (!rankingPanel || !rankingTable || !rankRecordPrefab.IsSet() || !nameInputField ||
        !messageText || !nameChangeButton) {
        throw platform::SceneDataError(Object().Path() +
                                       ": RankingGUI needs rankingPanel, rankingTable, "
                                       "rankRecordPrefab, nameInputField, messageText and "
                                       "nameChangeButton set in the scene");
    }
    platform::Engine& engine = GetEngine();
    if (nameInputField->placeholder) {
        if (auto* placeholder = nameInputField->placeholder->GetComponent<platform::Text>()) {
            placeholder->text = NamePlaceholder(Settings::Of(engine).CurrentLanguage());
        }
    }
    FetchRanking();
    rankingPanel->transform.localPosition = {0.0f, -100000.0f, 0.0f};

    if (const auto info = LocalData::PlayerInfo(engine);
        info && info->id && !info->id->empty() && !PlayerHandle::Of(engine, *info->id)) {
        // An identity from before the ranking named players by handles:
        // asked once a scene, kept for good once told, and the rows marked again.
        const std::string id = *info->id;
        API::PlayerHandle(engine)
            .Subscribe(
                [this, id](const std::string& handle) {
                    PlayerHandle::Remember(GetEngine(), id, handle);
                    FetchRanking();
                },
                [](std::exception_ptr) {})
            .AddTo(Object());
    }
    if (!LocalData::PlayerInfo(engine)) {
        API::CreatePlayerId(engine)
            .Subscribe([this](const JsonModel::PlayerInfo& issued) {
                // A registration or another game may have stored one while
                // this answer was on its way: that one stays.
                LocalData::StoreIssuedIdentity(GetEngine(), issued);
            })
            .AddTo(Object());
    }

    // The back key held closes the panel. A fresh press while it is closed
    // leaves the scene, as a phone's back key does; one held on from closing
    // the panel does not.
    auto escapeClosed = std::make_shared<bool>(false);
    platform::rx::EveryUpdate(engine.updateTicker)
        .Subscribe([this, escapeClosed](const std::int64_t&) {
            const platform::Input& input = GetEngine().input;
            if (!input.KeyHeld("Escape")) {
                *escapeClosed = false;
                return;
            }
            if (!isHiding) {
                *escapeClosed = true;
            } else if (input.KeyPressed("Escape") && !*escapeClosed) {
                GetEngine().scenes.LoadScene("Title");
            }
            Hide();
        })
        .AddTo(Object());

    // The three reactions to a submitted name, in this order.
    submittedNames_
        .Subscribe([this](const std::string& name) {
            if (isInvalidName(name)) {
                SetMessage(InvalidNameMessage(Settings::Of(GetEngine()).CurrentLanguage()));
            }
        })
        .AddTo(Object());
    submittedNames_
        .Subscribe([this](const std::string&) {
            if (!LocalData::PlayerInfo(GetEngine())) {
                SetMessage(Texts::Tr(GetEngine(), kNoIdentityMessage));
            }
        })
        .AddTo(Object());
    submittedNames_
        .Subscribe([this](const std::string& name) {
            platform::Engine& own = GetEngine();
            if (isInvalidName(name) || !LocalData::PlayerInfo(own)) {
                return;
            }
            // The local name changes before the server is asked; the id and
            // the best score stay as the file holds them now.
            LocalData::SetPlayerName(own, name);
            // Kept until the server confirms it, so a rename cut off here is
            // sent again at the next start (ScoreRegistrations::Resume).
            PendingWork::SetRename(own, name);
            API::UpdatePlayerName(own, name)
                .Subscribe(
                    [this, name](const JsonModel::PlayerInfo&) {
                        PendingWork::ClearRename(GetEngine(), name);
                        SetMessage(Texts::Tr(GetEngine(), kRenamedMessage));
                        FetchRanking();
                    },
                    [this, name](std::exception_ptr error) {
                        if (ScoreRegistrations::RefusedForGood(error)) {
                            PendingWork::ClearRename(GetEngine(), name);
                        }
                        SetMessage(Texts::Tr(GetEngine(), kRenameFailedMessage));
                    })
                .AddTo(Object());
        })
        .AddTo(Object());
}

void RankingGUI::OnEndEditName(const std::string& text) {
    SubmitName(text);
}

void RankingGUI::OnClickNameChangeButton() {
    SubmitName(nameInputField->GetText());
}

void RankingGUI::SubmitName(const std::string& name) {
    submittedNames_.OnNext(name);
}

void RankingGUI::SetMessage(const std::string& message) {
    messageText->text = message;
}

void RankingGUI::FetchRanking() {
    API::FetchRanking(GetEngine())
        .Subscribe(
            [this](const std::vector<JsonModel::Record>& records) {
                platform::Engine& engine = GetEngine();
                for (platform::GameObject* row : rankingTableContents) {
                    engine.scenes.Destroy(*row);
                }
                rankingTableContents.clear();
                // The table shows the first rows the server sent, the rest
                // told once a scene (a longer answer is refused by ApiJson).
                const std::size_t shown = std::min(records.size(), kShownRows);
                if (shown < records.size() && !toldRowsCut_) {
                    toldRowsCut_ = true;
                    engine.trace.Write("rankingCut",
                                       {{"rows", records.size()}, {"shown", shown}});
                }
                const std::string self = StoredPlayerId(engine);
                const std::string handle = PlayerHandle::Of(engine, self).value_or("");
                for (std::size_t i = 0; i < shown; ++i) {
                    platform::GameObject& row = engine.scenes.Instantiate(rankRecordPrefab);
                    row.SetParent(rankingTable, true);
                    row.transform.localScale = {1.0f, 1.0f, 1.0f};
                    if (auto* record = row.GetComponent<RankRecord>()) {
                        record->Set(static_cast<int>(i) + 1, records[i], self, handle);
                    }
                    rankingTableContents.push_back(&row);
                }
            },
            [this](std::exception_ptr) {
                GetEngine()
                    .scheduler.StartHeld(kRetryDelay, std::nullopt, [this] { FetchRanking(); })
                    .AddTo(Object());
            })
        .AddTo(Object());
}

void RankingGUI::Show() {
    if (!isHiding) {
        return;
    }
    isHiding = false;
    FetchRanking();
    const auto info = LocalData::PlayerInfo(GetEngine());
    nameInputField->SetText(info && info->name ? *info->name : "");
    SetMessage("");
    rankingPanel->SetActive(true);
    SlidePanel(-kSlideDistance, 0.0f, false);
}

void RankingGUI::Hide() {
    if (isHiding) {
        return;
    }
    isHiding = true;
    SlidePanel(0.0f, kSlideDistance, true);
}

void RankingGUI::SlidePanel(float fromY, float toY, bool hideAtEnd) {
    platform::Engine& engine = GetEngine();
    engine.tweens.KillById(&Object());
    platform::GameObject* panel = rankingPanel;
    auto tween = engine.tweens
                     .FromTo<Vec3>([panel](Vec3 p) { panel->transform.localPosition = p; },
                                   Vec3{0.0f, fromY, 0.0f}, Vec3{0.0f, toY, 0.0f}, kSlideTime)
                     .SetEase(platform::tween::Ease::OutExpo)
                     .SetId(&Object())
                     .SetLink(&Object());
    if (hideAtEnd) {
        tween.OnComplete([panel] { panel->SetActive(false); });
    }
}

} // namespace tileback
