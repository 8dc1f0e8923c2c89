#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/ComponentRegistry.h"
#include "records/HistoryStats.h"

#include <string>
#include <vector>

namespace platform {
class Canvas;
class GameObject;
class Image;
class Polyline;
class RectTransform;
class Text;
} // namespace platform

namespace tileback {

class FadeManager;

// The statistics screen: from the round history, a graph of the score of
// each round at one setting (marks), with the running best (a solid line)
// and the moving average (a dashed line); a 3 × 3 table of the best and the
// average of each of the title menu's settings, whose cells choose the
// setting graphed; and the accuracy, hints per round, days played and the
// current streak. Opens on the setting the store holds. Portrait screens
// stack the graph over the table; landscape ones set them side by side on a
// wider canvas, so that neither shrinks. The back button (or the back key)
// fades it out to the title.
class StatsSceneUI : public platform::Component {
public:
    static void Register(platform::ComponentRegistry& registry);

    void Awake() override;
    void Update() override;

    // Graphs the setting of a table cell, written "53" for 5 tiles, 3 back.
    void OnClickSetting(const std::string& setting);
    void OnClickBackButton();

    FadeManager* fadeManager = nullptr;
    platform::Canvas* canvas = nullptr;
    platform::Polyline* scoreLine = nullptr;
    platform::Polyline* bestLine = nullptr;
    platform::Polyline* averageLine = nullptr;
    platform::Text* settingText = nullptr;
    platform::Text* topText = nullptr;
    platform::Text* summaryText = nullptr;
    // Holds the cells "Cell42" to "Cell64", each an Image with a Text "Label".
    platform::GameObject* table = nullptr;
    // Moved and the canvas reshaped for a landscape screen; optional.
    platform::RectTransform* heading = nullptr;
    platform::RectTransform* graphPanel = nullptr;
    platform::RectTransform* tablePanel = nullptr;
    platform::RectTransform* summary = nullptr;

    // The setting graphed and its points, oldest first.
    int Chain() const { return chain_; }
    int BackNum() const { return backNum_; }
    const std::vector<GraphPoint>& Points() const { return points_; }

private:
    void ShowSetting(int chain, int backNum);
    void Arrange(bool landscape);

    int chain_ = 4;
    int backNum_ = 2;
    std::vector<GraphPoint> points_;
    int arranged_ = -1;
};

} // namespace tileback
