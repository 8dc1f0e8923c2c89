// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Disposable.h"
#include "platform/rx/Subject.h"
#include "platform/scene/Component.h"
#include "platform/scene/ComponentRegistry.h"
#include "settings/PlayerSettings.h"
#include "platform/scene/Template.h"

#include "records/JsonModel.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Button;
class GameObject;
class InputField;
class Text;
} // namespace platform

namespace tileback {

// The ranking panel of scene "Ranking": fetches the online ranking and lists
// it in rank order, the player's own rows in yellow; obtains a player id
// from the server when the device has none; takes a new player name from
// its field and button; and slides in from below and out upwards. Its
// setting buttons choose between the first rows of every setting (the
// start) and one setting's ranking, all time or this week by its tabs: then
// the table lists that ranking's first rows and, further down, the rows
// around the player's own, and a line says where the player stands
// ("You: #1,234 of 56,789"). Fetches that fail are retried every 5 s while
// the scene lasts; everything it starts ends with its object.
class RankingGUI : public platform::Component {
public:
    static void Register(platform::ComponentRegistry& registry);

    // The longest name accepted, in UTF-16 code units.
    static constexpr int maxLength = 8;
    static constexpr double kRetryDelay = 5.0;
    // The rows the table shows at most, from the top of the ranking.
    static constexpr std::size_t kShownRows = 100;
    static constexpr float kSlideTime = 1.0f;
    static constexpr float kSlideDistance = 1700.0f;

    void Awake() override;
    void Update() override;

    // Opens the panel: a fresh fetch, the stored name in the field, the
    // message cleared, a slide in from (0, -1700, 0). Nothing while shown.
    void Show();
    // Closes the panel: a slide up to (0, 1700, 0), then it is hidden.
    // Nothing while hidden. The back key held calls it too.
    void Hide();
    // Bound to the name field's end of editing: submits the field's text.
    void OnEndEditName(const std::string& text);
    // Bound to the change button: submits the field's current text.
    void OnClickNameChangeButton();
    // Bound to the setting buttons: kEverySetting, or a chain-and-N of the
    // title menu ("5-3"), whose ranking the table then lists.
    void OnClickSettingButton(const std::string& setting);
    // Bound to the tabs: "all" (every best) or "week" (this week's).
    void OnClickPeriodButton(const std::string& period);

    // The setting button's argument for the first rows of every setting.
    static constexpr const char* kEverySetting = "All";
    // The table's first rows of one setting; more are not asked for.
    static constexpr std::uint64_t kPageRows = 100;
    // What the line about the player says: "You: #1,234 of 56,789" when
    // ranked (rank > 0), else that the player has no score there.
    static std::string YouText(std::uint64_t rank, std::uint64_t total,
                               const std::string& chainAndN, const std::string& period,
                               Language language = Language::English);
    // A whole number with its thousands marked: 56789 is "56,789".
    static std::string Grouped(std::uint64_t n);
    // A chain-and-N as the panel shows it: "5-3" is "5·3".
    static std::string SettingLabel(const std::string& chainAndN);

    // The setting chosen: empty for every setting, else a chain-and-N.
    const std::string& ChosenSetting() const { return setting_; }
    const std::string& ChosenPeriod() const { return period_; }

    // Whether `name` is refused: absent or empty, or longer than maxLength
    // UTF-16 code units (a character outside the basic plane counts two).
    static bool isInvalidName(const std::string& name);
    // The message of a refused name in `language`: in Japanese
    // "名前は1~8文字で入力してください", in English "Enter a name of 1 to 8 characters".
    static std::string InvalidNameMessage(Language language = Language::English);
    // The panel's other messages as the catalogue spells them in English;
    // the panel shows them in the player's language (Texts), in Japanese
    // "通信環境の良い場所でもう一度お試しください", "名前を変更しました" and
    // "通信に失敗しました".
    static constexpr const char* kNoIdentityMessage =
        "Please try again where the connection is good";
    static constexpr const char* kRenamedMessage = "The name has been changed";
    static constexpr const char* kRenameFailedMessage = "Communication failed";
    // What the name field shows while empty: the limit, in the player's language.
    static std::string NamePlaceholder(Language language);

    bool IsHiding() const { return isHiding; }

    platform::GameObject* rankingPanel = nullptr;
    platform::GameObject* rankingTable = nullptr;
    platform::Template rankRecordPrefab;
    platform::InputField* nameInputField = nullptr;
    platform::Text* messageText = nullptr;
    platform::Button* nameChangeButton = nullptr;
    // The setting buttons, children named "Setting " and their argument
    // ("Setting All", "Setting 5-3"); the chosen one is lit. Optional.
    platform::GameObject* settingSelector = nullptr;
    // The period tabs, children "Period all" and "Period week"; shown while
    // one setting is chosen. Optional.
    platform::GameObject* periodTabs = nullptr;
    // The line about the player's own place; optional.
    platform::Text* youText = nullptr;
    // The panel's title, naming what the table lists; optional.
    platform::Text* titleText = nullptr;
    // The rows now in the table, in rank order.
    std::vector<platform::GameObject*> rankingTableContents;

private:
    // Fetches what the chosen setting and period list.
    void Refresh();
    void FetchRanking();
    // Fetches one setting's first rows and the player's place there, for
    // the view numbered `view`; answers for an older view are dropped.
    void FetchStandings(std::uint64_t view);
    void ShowStandings(const JsonModel::Standings& page,
                       const std::optional<JsonModel::Standings>& mine);
    void ClearTable();
    void ShowChoice();
    // Scrolls the table to show `row` in its middle, or to its top for none.
    void ScrollTo(platform::GameObject* row);
    void SubmitName(const std::string& name);
    void SetMessage(const std::string& message);
    void SlidePanel(float fromY, float toY, bool hideAtEnd);

    bool isHiding = true;
    std::string setting_;
    std::string period_ = "all";
    // Counts the choices made, so that an answer for an earlier one is dropped.
    std::uint64_t view_ = 0;
    // The row to scroll to once the table's new rows are laid out.
    platform::GameObject* scrollTarget_ = nullptr;
    bool scrollPending_ = false;
    // Whether a ranking longer than the table has been told already.
    bool toldRowsCut_ = false;
    // Each submitted name, heard by the three reactions in order.
    platform::rx::Subject<std::string> submittedNames_;
};

} // namespace tileback
