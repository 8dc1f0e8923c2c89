// SPDX-License-Identifier: MIT
#include "scenes/RankingGUI.h"

#include "settings/Texts.h"

#include "platform/rx/Rx.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneLoader.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/VerticalLayout.h"
#include "platform/ui/Text.h"
#include "protocol/ChainAndN.h"
#include "protocol/Fields.h"
#include "protocol/PlayerName.h"
#include "records/API.h"
#include "records/LocalData.h"
#include "records/PendingWork.h"
#include "records/PlayerHandle.h"
#include "records/ScoreRegistrations.h"
#include "rules/GameSettings.h"
#include "scenes/RankRecord.h"

#include <algorithm>

namespace tileback {

namespace {

using platform::Vec3;

// The length of UTF-8 text in UTF-16 code units: a character outside the
// basic plane (four UTF-8 bytes) takes two; a stray byte counts as one.
std::size_t Utf16Length(const std::string& text) {
    // Walks the text one lead byte at a time, so "aé😀", 7 bytes long, takes three steps and adds 1
    // + 1 + 2 = 4 units. Continuation bytes are skipped without being checked.
    std::size_t units = 0;
    for (std::size_t i = 0; i < text.size();) {
        // A plain char may be signed, and then bytes from 0x80 up would be negative and pass the
        // first test below as ASCII.
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t bytes = lead < 0x80    ? 1
                                  : lead >= 0xF0 ? 4
                                  : lead >= 0xE0 ? 3
                                  : lead >= 0xC0 ? 2
                                                 : 1;
        units += bytes == 4 ? 2 : 1;
        // A character cut off at the end can carry i past text.size(); the loop compares with <
        // and so still ends.
        i += bytes;
    }
    return units;
}

// The setting buttons and tabs: the chosen one lit, the others plain.
constexpr platform::Color kChosenColor{0.26f, 0.52f, 0.86f, 1.0f};
constexpr platform::Color kPlainColor{0.16f, 0.18f, 0.25f, 1.0f};

// Gives the empty string both when no player info is stored and when the info has no id, so
// callers need one test for "not identified".
std::string StoredPlayerId(platform::Engine& engine) {
    const auto info = LocalData::PlayerInfo(engine);
    return info && info->id ? *info->id : "";
}

} // namespace

void RankingGUI::Register(platform::ComponentRegistry& registry) {
    // The functions beside two of the methods below check the argument a button is given: an empty
    // result accepts it, any other text says what is wrong with it.
    registry.Register<RankingGUI>("RankingGUI")
        .Field("rankingPanel", &RankingGUI::rankingPanel)
        .Field("rankingTable", &RankingGUI::rankingTable)
        .Field("rankRecordPrefab", &RankingGUI::rankRecordPrefab)
        .Field("nameInputField", &RankingGUI::nameInputField)
        .Field("messageText", &RankingGUI::messageText)
        .Field("nameChangeButton", &RankingGUI::nameChangeButton)
        .Field("settingSelector", &RankingGUI::settingSelector)
        .Field("periodTabs", &RankingGUI::periodTabs)
        .Field("youText", &RankingGUI::youText)
        .Field("titleText", &RankingGUI::titleText)
        .Method("OnClickSettingButton", &RankingGUI::OnClickSettingButton,
                [](const std::string& arg) -> std::string {
                    if (arg == kEverySetting || GameSettings::ParseMenuChainAndN(arg)) {
                        return "";
                    }
                    return std::string("a setting button names ") + kEverySetting +
                           " or one of the title menu's settings (4-2 to 6-4)";
                })
        .Method("OnClickPeriodButton", &RankingGUI::OnClickPeriodButton,
                [](const std::string& arg) -> std::string {
                    return arg == protocol::Periods::kAllTime || arg == protocol::Periods::kWeek
                               ? ""
                               : "a period button names all or week";
                })
        .Method("Show", &RankingGUI::Show)
        .Method("Hide", &RankingGUI::Hide)
        .Method("OnEndEditName", &RankingGUI::OnEndEditName)
        .Method("OnClickNameChangeButton", &RankingGUI::OnClickNameChangeButton);
}

// The limit counts UTF-16 units, not bytes: eight kanji (24 bytes of UTF-8) pass it, while five
// emoji outside the basic plane count 10 and are refused. Unreadable gives an empty result for a
// name it accepts.
bool RankingGUI::isInvalidName(const std::string& name) {
    // Beside the length, what the ranking would refuse as unreadable (only
    // spaces, characters that hide or turn the text) is refused here first.
    return name.empty() || Utf16Length(name) > static_cast<std::size_t>(maxLength) ||
           !protocol::PlayerName::Unreadable(name).empty();
}

// The number comes from maxLength, so the message follows the limit that isInvalidName applies.
std::string RankingGUI::InvalidNameMessage(Language language) {
    return Texts::Format(Texts::Translate(language, "Enter a name of 1 to {0} characters"),
                         {std::to_string(maxLength)});
}

std::string RankingGUI::NamePlaceholder(Language language) {
    return Texts::Format(Texts::Translate(language, "Your name, 1 to {0} characters"),
                         {std::to_string(maxLength)});
}

void RankingGUI::Awake() {
    // Checked before anything is started, because the code below uses these members without
    // testing them again. The other scene fields are optional and are tested where they are used.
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
    ShowChoice();
    FetchRanking();
    // The panel waits far out of view and is not deactivated here; Show's slide gives it its first
    // visible position.
    rankingPanel->transform.localPosition = {0.0f, -100000.0f, 0.0f};

    if (const auto info = LocalData::PlayerInfo(engine);
        info && info->id && !info->id->empty() && !PlayerHandle::Of(engine, *info->id)) {
        // An identity from before the ranking named players by handles:
        // asked once a scene, kept for good once told, and the rows marked again.
        const std::string id = *info->id;
        // The id is captured by value, so the handle is remembered for the id read here even if
        // the stored one changes meanwhile. A failure is ignored: the handle then stays unknown
        // and FetchRanking passes an empty one beside the id.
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
    // The flag is shared because it must last from frame to frame. With the panel open, a press
    // sets it and hides the panel; while the key stays down nothing more happens; letting go
    // clears it, and the next press loads "Title".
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
            // Reached on every frame the key is held; Hide returns at once when the panel is
            // already hiding, so the slide is started only once.
            Hide();
        })
        .AddTo(Object());

    // The three reactions to a submitted name, in this order.
    submittedNames_
        .Subscribe([this](const std::string& name) {
            // The reactions don't stop one another: a refused name still reaches the two below,
            // which is why the last one tests both conditions again.
            if (isInvalidName(name)) {
                SetMessage(InvalidNameMessage(Settings::Of(GetEngine()).CurrentLanguage()));
            }
        })
        .AddTo(Object());
    submittedNames_
        .Subscribe([this](const std::string&) {
            // Runs after the length check and writes to the same text, so an invalid name on a
            // device without an identity ends up showing this message, not the one about the name.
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
                        Refresh();
                    },
                    [this, name](std::exception_ptr error) {
                        // A final refusal drops the pending rename, since sending it again would
                        // not help; any other error leaves it to be sent later. The message is the
                        // same for both, and the local name set above is not turned back.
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
    // The field and the button both end here, so the checks and the sending in Awake apply alike
    // to either route.
    submittedNames_.OnNext(name);
}

void RankingGUI::SetMessage(const std::string& message) {
    messageText->text = message;
}

void RankingGUI::FetchRanking() {
    API::FetchRanking(GetEngine())
        .Subscribe(
            [this, view = view_](const std::vector<JsonModel::Record>& records) {
                // A setting chosen meanwhile lists its own rows.
                if (view != view_) {
                    return;
                }
                platform::Engine& engine = GetEngine();
                ClearTable();
                // The table shows the first rows the server sent, the rest
                // told once a scene (a longer answer is refused by ApiJson).
                const std::size_t shown = std::min(records.size(), kShownRows);
                if (shown < records.size() && !toldRowsCut_) {
                    toldRowsCut_ = true;
                    engine.trace.Write("rankingCut",
                                       {{"rows", records.size()}, {"shown", shown}});
                }
                // The id and handle are read when the answer arrives, not when it was asked for,
                // so an identity stored in between already marks its rows.
                const std::string self = StoredPlayerId(engine);
                const std::string handle = PlayerHandle::Of(engine, self).value_or("");
                for (std::size_t i = 0; i < shown; ++i) {
                    platform::GameObject& row = engine.scenes.Instantiate(rankRecordPrefab);
                    row.SetParent(rankingTable, true);
                    row.transform.localScale = {1.0f, 1.0f, 1.0f};
                    if (auto* record = row.GetComponent<RankRecord>()) {
                        record->Set(static_cast<int>(i) + 1, records[i], self, handle);
                    }
                    // Kept even when the template has no RankRecord, because ClearTable destroys
                    // only the rows listed here.
                    rankingTableContents.push_back(&row);
                }
            },
            [this, view = view_](std::exception_ptr) {
                // Each failure plans one new try, and that try plans the next if it fails too. The
                // rows on screen stay until an answer comes.
                GetEngine()
                    .scheduler.StartHeld(kRetryDelay, std::nullopt,
                                         [this, view] {
                                             // Without this test, a choice made during the wait
                                             // would leave the old retries running beside the new
                                             // fetch.
                                             if (view == view_) {
                                                 FetchRanking();
                                             }
                                         })
                    .AddTo(Object());
            })
        .AddTo(Object());
}

void RankingGUI::ClearTable() {
    platform::Engine& engine = GetEngine();
    // The target points to one of the rows destroyed below, so it is forgotten first.
    // scrollPending_ stays as it is: if a scroll was waiting and no new target is set, Update
    // moves the table to its top.
    scrollTarget_ = nullptr;
    for (platform::GameObject* row : rankingTableContents) {
        engine.scenes.Destroy(*row);
    }
    rankingTableContents.clear();
}

void RankingGUI::Refresh() {
    // view_ is not raised here, so two fetches for the same choice, such as one from Show and one
    // after a rename, are both accepted. Each answer rebuilds the whole table, so rows are
    // replaced and not doubled.
    if (setting_.empty()) {
        FetchRanking();
    } else {
        FetchStandings(view_);
    }
}

void RankingGUI::OnClickSettingButton(const std::string& setting) {
    // The button's "All" becomes the empty string, the form in which setting_ means every setting.
    const std::string chosen = setting == kEverySetting ? "" : setting;
    if (chosen == setting_) {
        return;
    }
    setting_ = chosen;
    // Must come before Refresh, which takes the current number for its fetch; raised afterwards,
    // it would make the new answer look outdated.
    ++view_;
    ShowChoice();
    Refresh();
}

void RankingGUI::OnClickPeriodButton(const std::string& period) {
    if (period == period_) {
        return;
    }
    // The period is kept when the setting changes: after "week" for one setting, the next one
    // chosen opens on its week too.
    period_ = period;
    ++view_;
    ShowChoice();
    Refresh();
}

void RankingGUI::ShowChoice() {
    // The lit button and tab, the title, and the tabs only for one setting.
    const auto light = [](platform::GameObject* parent, const std::string& prefix,
                          const std::string& chosen) {
        // The selector and the tabs are optional in the scene, so a missing parent is simply
        // passed over.
        if (!parent) {
            return;
        }
        for (const auto& child : parent->Children()) {
            if (auto* image = child->GetComponent<platform::Image>()) {
                // The match is by exact name: "Setting " and "5-3" light the child "Setting 5-3"
                // and turn each other child that has an Image plain.
                image->color = child->Name() == prefix + chosen ? kChosenColor : kPlainColor;
            }
        }
    };
    light(settingSelector, "Setting ", setting_.empty() ? kEverySetting : setting_);
    light(periodTabs, "Period ", period_);
    if (periodTabs) {
        periodTabs->SetActive(!setting_.empty());
    }
    platform::Engine& engine = GetEngine();
    if (titleText) {
        titleText->text =
            setting_.empty()
                ? Texts::Tr(engine, "Top 100")
                : Texts::TrFormat(engine,
                                  period_ == protocol::Periods::kWeek ? "{0} this week"
                                                                      : "{0} all time",
                                  {SettingLabel(setting_)});
    }
    // With a setting chosen the line is blanked, so it doesn't speak of the former choice while
    // ShowStandings waits for the answers.
    if (youText) {
        youText->text =
            setting_.empty() ? Texts::Tr(engine, "Choose a setting to see where you stand") : "";
    }
}

void RankingGUI::FetchStandings(std::uint64_t view) {
    platform::Engine& engine = GetEngine();
    // The two answers meet here; the table is rebuilt once both are in.
    struct Meeting {
        std::optional<JsonModel::Standings> page;
        std::optional<JsonModel::Standings> mine;
        // Kept apart from `mine` because the player's part can be finished without a place: no
        // stored id, or an id the server refuses. Waiting for `mine` itself would then never end.
        bool mineDone = false;
        bool failed = false;
    };
    auto meeting = std::make_shared<Meeting>();
    const bool identified = !StoredPlayerId(engine).empty();
    // Without an id the second request is not sent, so the page alone completes the meeting.
    meeting->mineDone = !identified;
    const auto finish = [this, view, meeting] {
        // Called after either answer. If the page comes first, mineDone is still false and nothing
        // is shown; the player's answer then calls it again and the table is built.
        if (view == view_ && meeting->page && meeting->mineDone && !meeting->failed) {
            ShowStandings(*meeting->page, meeting->mine);
        }
    };
    // One retry for the pair, 5 s after the first failure; the rows shown stay.
    const auto fail = [this, view, meeting] {
        // When both requests fail, the second one stops here, so there is one timer and not two.
        if (meeting->failed || view != view_) {
            return;
        }
        // Also bars the other request's answer from showing half a result; the retry asks for both
        // again with a new Meeting.
        meeting->failed = true;
        GetEngine()
            .scheduler.StartHeld(kRetryDelay, std::nullopt,
                                 [this, view] {
                                     if (view == view_) {
                                         FetchStandings(view);
                                     }
                                 })
            .AddTo(Object());
    };
    // The setting and period are read from the members. A retry sees the same values, since it
    // runs only while view_ is unchanged.
    API::FetchRankingOf(engine, setting_, period_, 0, kPageRows)
        .Subscribe(
            [meeting, finish](const JsonModel::Standings& page) {
                meeting->page = page;
                finish();
            },
            [fail](std::exception_ptr) { fail(); })
        .AddTo(Object());
    if (identified) {
        API::FetchMyRank(engine, setting_, period_)
            .Subscribe(
                [meeting, finish](const JsonModel::Standings& mine) {
                    meeting->mine = mine;
                    meeting->mineDone = true;
                    finish();
                },
                [meeting, finish, fail](std::exception_ptr error) {
                    // An id the server does not know has no place there:
                    // the rows are shown without one. Anything else is tried again.
                    if (ScoreRegistrations::RefusedForGood(error)) {
                        meeting->mineDone = true;
                        finish();
                    } else {
                        fail();
                    }
                })
            .AddTo(Object());
    }
}

void RankingGUI::ShowStandings(const JsonModel::Standings& page,
                               const std::optional<JsonModel::Standings>& mine) {
    platform::Engine& engine = GetEngine();
    ClearTable();
    // Ranks start at 1, so 0 matches no row when the player has no place.
    const std::uint64_t own = mine ? mine->rank : 0;
    platform::GameObject* ownRow = nullptr;
    const auto add = [&](std::uint64_t rank, const JsonModel::Record* record) {
        platform::GameObject& row = engine.scenes.Instantiate(rankRecordPrefab);
        // The gap is added with rank 0, which equals `own` for an unranked player; the test of
        // `record` keeps the gap from being taken for the player's row.
        if (record && rank == own) {
            ownRow = &row;
        }
        row.SetParent(rankingTable, true);
        row.transform.localScale = {1.0f, 1.0f, 1.0f};
        if (auto* r = row.GetComponent<RankRecord>()) {
            if (record) {
                r->SetRanked(rank, *record, rank == own);
            } else {
                r->SetGap();
            }
        }
        rankingTableContents.push_back(&row);
    };
    const std::size_t shown = std::min<std::size_t>(page.rows.size(), kShownRows);
    for (std::size_t i = 0; i < shown; ++i) {
        add(page.offset + i + 1, &page.rows[i]);
    }
    // The player's rows further down, after a gap when some lie between.
    std::uint64_t last = page.offset + shown;
    if (mine) {
        for (std::size_t i = 0; i < mine->rows.size(); ++i) {
            const std::uint64_t rank = mine->offset + i + 1;
            // Rows already listed are left out. With 100 first rows and the player's part covering
            // 98 to 102, ranks 98 to 100 are skipped and 101 follows directly, without a gap.
            if (rank <= last) {
                continue;
            }
            // If the player's part starts at 1,230 after rank 100, one gap goes before it. As
            // `last` then moves along and the part's ranks are consecutive, no second gap appears.
            if (rank > last + 1) {
                add(0, nullptr);
            }
            add(rank, &mine->rows[i]);
            last = rank;
        }
    }
    // ownRow is null when none of the rows added is the player's, and the table then goes to its
    // top.
    ScrollTo(ownRow);
    if (youText) {
        // The page and the player's place are separate answers and their totals can differ; the
        // larger one is shown.
        const std::uint64_t total = mine ? std::max(mine->total, page.total) : page.total;
        // An answer with rank 0 still goes through YouText, which says "not ranked"; the other
        // text is for no answer at all, from a missing or refused id.
        youText->text =
            mine ? YouText(own, total, setting_, period_,
                           Settings::Of(engine).CurrentLanguage())
                 : Texts::Tr(engine, "You: no rank until the ranking knows you");
    }
}

void RankingGUI::ScrollTo(platform::GameObject* row) {
    // The next frame's layout places the new rows; the scroll follows it.
    scrollTarget_ = row;
    scrollPending_ = true;
}

void RankingGUI::Update() {
    if (!scrollPending_) {
        return;
    }
    platform::GameObject* row = scrollTarget_;
    auto* rect = row ? row->GetComponent<platform::RectTransform>() : nullptr;
    // The table's height follows its rows one layout later than they are placed.
    const auto* layout = rankingTable->GetComponent<platform::VerticalLayout>();
    const auto* table = rankingTable->GetComponent<platform::RectTransform>();
    // Returns with scrollPending_ still set, so the test is made again on the next frame. Without
    // a row there is nothing to wait for and the scroll happens at once.
    if (rect && (!rect->LaidOut() ||
                 (layout && table && table->Size().y != layout->ContentHeight()))) {
        return;
    }
    // Cleared before the ScrollView is looked up, so a scene without one doesn't repeat the search
    // every frame.
    scrollPending_ = false;
    scrollTarget_ = nullptr;
    platform::GameObject* viewport = rankingTable->Parent();
    auto* scroll = viewport ? viewport->GetComponent<platform::ScrollView>() : nullptr;
    if (!scroll) {
        return;
    }
    auto* view = viewport->GetComponent<platform::RectTransform>();
    if (!rect || !view) {
        scroll->SetScrollOffset(0.0f);
        return;
    }
    // The player's row in the middle of the view, as far as the table reaches.
    const float top = -rect->AnchoredPosition().y;
    // A row 3000 down, 60 high, in a view 800 high gives 3000 - (800 - 60) / 2 = 2630. Near the
    // top the result is negative: a row at 0 gives -370.
    scroll->SetScrollOffset(top - (view->Size().y - rect->sizeDelta.y) * 0.5f);
}

std::string RankingGUI::Grouped(std::uint64_t n) {
    std::string digits = std::to_string(n);
    // Works from the right, so a comma put in doesn't shift the places still to come: "1234567"
    // becomes "1234,567" at 7, then "1,234,567" at 4, and stops at 1. Three digits or fewer stay
    // unchanged.
    for (std::size_t at = digits.size(); at > 3; at -= 3) {
        digits.insert(at - 3, ",");
    }
    return digits;
}

std::string RankingGUI::SettingLabel(const std::string& chainAndN) {
    const auto parts = protocol::ChainAndN::Split(chainAndN);
    // Text that doesn't split into two parts is shown as it is.
    return parts ? std::string(parts->first) + "\u00B7" + std::string(parts->second) : chainAndN;
}

std::string RankingGUI::YouText(std::uint64_t rank, std::uint64_t total,
                                const std::string& chainAndN, const std::string& period,
                                Language language) {
    // The setting and period matter only to the unranked lines below; a ranked line names neither.
    if (rank > 0) {
        return Texts::Format(Texts::Translate(language, "You: #{0} of {1}"),
                             {Grouped(rank), Grouped(total)});
    }
    // Rank 0 is also the answer for a best the public does not see yet (not
    // replayed, or waiting for review), which the player's own ranking shows:
    // the line says "not ranked" rather than that there is no score.
    return Texts::Format(Texts::Translate(language, period == protocol::Periods::kWeek
                                                        ? "You: not ranked at {0} this week"
                                                        : "You: not ranked at {0} yet"),
                         {SettingLabel(chainAndN)});
}

void RankingGUI::Show() {
    if (!isHiding) {
        return;
    }
    // Set before the slide starts, so a second call during it does nothing and the back key
    // already counts the panel as open.
    isHiding = false;
    Refresh();
    const auto info = LocalData::PlayerInfo(GetEngine());
    nameInputField->SetText(info && info->name ? *info->name : "");
    SetMessage("");
    // Undoes the deactivation at the end of an earlier Hide; it comes before the slide so that the
    // panel is seen moving in.
    rankingPanel->SetActive(true);
    SlidePanel(-kSlideDistance, 0.0f, false);
}

void RankingGUI::Hide() {
    if (isHiding) {
        return;
    }
    // Turns true as the slide begins, not when it ends, so Show can reopen the panel halfway and a
    // fresh back-key press already leaves the scene.
    isHiding = true;
    SlidePanel(0.0f, kSlideDistance, true);
}

void RankingGUI::SlidePanel(float fromY, float toY, bool hideAtEnd) {
    platform::Engine& engine = GetEngine();
    // Both slides carry this object as their id, so a new one replaces the one still running.
    // Otherwise a Hide overtaken by Show would go on moving the panel and deactivate it at its
    // end.
    engine.tweens.KillById(&Object());
    platform::GameObject* panel = rankingPanel;
    auto tween = engine.tweens
                     .FromTo<Vec3>([panel](Vec3 p) { panel->transform.localPosition = p; },
                                   Vec3{0.0f, fromY, 0.0f}, Vec3{0.0f, toY, 0.0f}, kSlideTime)
                     .SetEase(platform::tween::Ease::OutExpo)
                     .SetId(&Object())
                     .SetLink(&Object());
    if (hideAtEnd) {
        // Only the outward slide deactivates the panel, and only once it has finished, so that the
        // movement stays visible.
        tween.OnComplete([panel] { panel->SetActive(false); });
    }
}

} // namespace tileback
