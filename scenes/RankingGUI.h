// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Disposable.h"
#include "platform/rx/Subject.h"
#include "platform/scene/Component.h"
#include "platform/scene/ComponentRegistry.h"
#include "settings/PlayerSettings.h"
#include "platform/scene/Template.h"

#include <cstddef>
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
// its field and button; and slides in from below and out upwards. Fetches
// that fail are retried every 5 s while the scene lasts; everything it
// starts ends with its object.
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
    // The rows now in the table, in rank order.
    std::vector<platform::GameObject*> rankingTableContents;

private:
    void FetchRanking();
    void SubmitName(const std::string& name);
    void SetMessage(const std::string& message);
    void SlidePanel(float fromY, float toY, bool hideAtEnd);

    bool isHiding = true;
    // Whether a ranking longer than the table has been told already.
    bool toldRowsCut_ = false;
    // Each submitted name, heard by the three reactions in order.
    platform::rx::Subject<std::string> submittedNames_;
};

} // namespace tileback
