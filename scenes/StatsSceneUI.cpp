/*
 * Shows the player's round history as a table of results for each menu setting, a summary of all
 * rounds, and a graph for one chosen setting. Awake fills the table and the summary once, then has
 * ShowSetting draw the graph for the stored setting. A click on a setting goes through
 * OnClickSetting to ShowSetting again, which replaces the graph and moves the highlight but leaves
 * the table's words alone. Update keeps the layout in step with the screen's shape through
 * Arrange. The figures come from HistoryStats, worked out from the content of RoundHistory.
 */
#include "scenes/StatsSceneUI.h"

#include "settings/Texts.h"

#include "effects/FadeManager.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Polyline.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "records/RoundHistory.h"
#include "records/UtcClock.h"
#include "records/UtcTime.h"
#include "rules/GameSettings.h"
#include "store/Storage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tileback {
namespace {

const platform::Color kCell{0.14f, 0.16f, 0.23f, 1.0f};
const platform::Color kChosenCell{0.18f, 0.42f, 0.68f, 1.0f};

// Rounds to the nearest whole number, halves away from zero: 72.5 gives "73".
std::string Whole(double v) {
    return std::to_string(static_cast<long long>(std::llround(v)));
}

std::string OneDecimal(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", v);
    return text;
}

std::string Days(platform::Engine& engine, std::int64_t n) {
    return Texts::TrFormat(engine, n == 1 ? "{0} day" : "{0} days", {std::to_string(n)});
}

} // namespace

void StatsSceneUI::Register(platform::ComponentRegistry& registry) {
    registry.Register<StatsSceneUI>("StatsSceneUI")
        .Field("fadeManager", &StatsSceneUI::fadeManager)
        .Field("canvas", &StatsSceneUI::canvas)
        .Field("scoreLine", &StatsSceneUI::scoreLine)
        .Field("bestLine", &StatsSceneUI::bestLine)
        .Field("averageLine", &StatsSceneUI::averageLine)
        .Field("settingText", &StatsSceneUI::settingText)
        .Field("topText", &StatsSceneUI::topText)
        .Field("summaryText", &StatsSceneUI::summaryText)
        .Field("table", &StatsSceneUI::table)
        .Field("heading", &StatsSceneUI::heading)
        .Field("graphPanel", &StatsSceneUI::graphPanel)
        .Field("tablePanel", &StatsSceneUI::tablePanel)
        .Field("summary", &StatsSceneUI::summary)
        .Method("OnClickSetting", &StatsSceneUI::OnClickSetting)
        .Method("OnClickBackButton", &StatsSceneUI::OnClickBackButton);
}

void StatsSceneUI::Awake() {
    RequireFadeManager(fadeManager, *this);
    platform::Engine& engine = GetEngine();
    const HistoryContent& history = RoundHistory::Of(engine).Content();
    if (table) {
        for (int c = GameSettings::kChainChoices.min; c <= GameSettings::kChainChoices.max; ++c) {
            for (int b = GameSettings::kBackNumChoices.min; b <= GameSettings::kBackNumChoices.max;
                 ++b) {
                // The chain's digits followed by the back number's, so 5 tiles and 3 back is
                // "Cell53". ShowSetting builds the same name to find the chosen cell, so the two
                // must change together, along with the names in the scene.
                const std::string name = "Cell" + std::to_string(c) + std::to_string(b);
                for (const auto& child : table->Children()) {
                    if (child->Name() != name) {
                        continue;
                    }
                    auto* label = child->GetComponentInChildren<platform::Text>();
                    // A cell without a label is passed over, as is a setting that has no cell in
                    // the table.
                    if (!label) {
                        continue;
                    }
                    const SettingStats s = HistoryStats::ForSetting(history, c, b);
                    label->text = s.rounds == 0
                                      ? Texts::Tr(engine, "no rounds")
                                      : Texts::TrFormat(engine, "best {0}\navg {1}",
                                                        {std::to_string(s.best), Whole(s.average)});
                }
            }
        }
    }
    if (summaryText) {
        const SettingStats all = HistoryStats::Overall(history);
        const std::optional<std::int64_t> now = UtcClock::Of(engine).Now();
        // The clock may have no time to give; Streak is then called without a day instead of with
        // an invented one.
        const auto today = now ? std::optional<std::int64_t>(UtcTime::Day(*now)) : std::nullopt;
        summaryText->text = Texts::TrFormat(
            engine, "Accuracy {0} %   ·   {1} hints a round\nPlayed on {2}   ·   Streak {3}",
            {Whole(all.accuracy * 100.0), OneDecimal(all.hintsPerRound),
             Days(engine, HistoryStats::DaysPlayed(history)),
             Days(engine, HistoryStats::Streak(history, today))});
    }
    // The stored setting need not be one the menu offers, and the table is filled for the menu's
    // choices alone, so another setting falls back to the default one.
    GameSettings settings = StoredSettings(engine);
    if (!settings.IsMenuChoice()) {
        settings = GameSettings{};
    }
    ShowSetting(settings.chain, settings.backNum);
    Arrange(engine.screenSize.x > engine.screenSize.y);
    fadeManager->FadeIn(0.3f, platform::tween::Ease::InQuad);
}

void StatsSceneUI::Update() {
    platform::Engine& engine = GetEngine();
    // Asked on every update so that a turned or resized window is followed while the screen is
    // open. A square screen counts as portrait, since the width must be greater than the height.
    Arrange(engine.screenSize.x > engine.screenSize.y);
    if (engine.input.KeyPressed("Escape")) {
        OnClickBackButton();
    }
}

void StatsSceneUI::Arrange(bool landscape) {
    // Update calls this all the time, so nothing is touched until the orientation differs from the
    // one last applied. A position changed elsewhere is therefore not put back before the next
    // turn.
    if (arranged_ == static_cast<int>(landscape)) {
        return;
    }
    arranged_ = static_cast<int>(landscape);
    if (canvas) {
        canvas->referenceResolution = landscape ? platform::Vec2{2000.0f, 1080.0f}
                                                : platform::Vec2{1080.0f, 1920.0f};
    }
    auto place = [](platform::RectTransform* rect, platform::Vec2 portrait,
                    platform::Vec2 wide, bool across) {
        if (rect) {
            rect->SetAnchoredPosition(across ? wide : portrait);
        }
    };
    // Landscape: a canvas of 2000 × 1125 units or wider, the graph on the
    // left and the table on the right, clear of the back button.
    place(heading, {0, 820}, {0, 490}, landscape);
    place(graphPanel, {0, 390}, {-510, 20}, landscape);
    place(tablePanel, {0, -300}, {510, 40}, landscape);
    place(summary, {0, -700}, {510, -380}, landscape);
}

void StatsSceneUI::ShowSetting(int chain, int backNum) {
    chain_ = chain;
    backNum_ = backNum;
    const HistoryContent& history = RoundHistory::Of(GetEngine()).Content();
    points_ = HistoryStats::Graph(history, chain, backNum);
    const SettingStats stats = HistoryStats::ForSetting(history, chain, backNum);
    // The graph's full height is the highest running best among its points. Starting from 1 keeps
    // the divisor above zero when there are no points or every score is 0.
    int top = 1;
    for (const GraphPoint& p : points_) {
        top = std::max(top, p.runningBest);
    }
    std::vector<platform::Vec2> scores, bests, averages;
    const std::size_t n = points_.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Points are spread evenly from 0 to 1: three of them stand at 0, 0.5 and 1. A single
        // point goes in the middle, as n - 1 would make it 0 / 0.
        const float x = n == 1 ? 0.5f : static_cast<float>(i) / static_cast<float>(n - 1);
        // Heights are fractions of `top`, with one scale for the three lines so that they can be
        // compared: with a top of 20, a score of 15 stands at 0.75.
        auto y = [top](double v) { return static_cast<float>(v / top); };
        scores.push_back({x, y(points_[i].score)});
        bests.push_back({x, y(points_[i].runningBest)});
        averages.push_back({x, y(points_[i].movingAverage)});
    }
    // Assigned even when empty, so a setting without rounds clears the lines of the one shown
    // before it.
    if (scoreLine) {
        scoreLine->points = std::move(scores);
    }
    if (bestLine) {
        bestLine->points = std::move(bests);
    }
    if (averageLine) {
        averageLine->points = std::move(averages);
    }
    if (topText) {
        topText->text = n == 0 ? "" : std::to_string(top);
    }
    if (settingText) {
        platform::Engine& engine = GetEngine();
        // The graph can hold fewer points than the setting has rounds, and the text then gives
        // both: 50 points of 80 rounds read "last 50 of 80 rounds". Otherwise the count stands
        // alone, with its own wording for a single round.
        const std::string rounds =
            stats.rounds == 0 ? Texts::Tr(engine, "no rounds yet")
            : static_cast<std::int64_t>(n) < stats.rounds
                ? Texts::TrFormat(engine, "last {0} of {1} rounds",
                                  {std::to_string(n), std::to_string(stats.rounds)})
                : Texts::TrFormat(engine, stats.rounds == 1 ? "{0} round" : "{0} rounds",
                                  {std::to_string(stats.rounds)});
        settingText->text =
            Texts::TrFormat(engine, "{0} tiles · {1} back: {2}",
                            {std::to_string(chain), std::to_string(backNum), rounds});
    }
    if (table) {
        const std::string chosen = "Cell" + std::to_string(chain) + std::to_string(backNum);
        // Goes over all the cells, not just the chosen one, so the cell chosen before loses its
        // highlight. Children whose names do not start with "Cell" keep their colour.
        for (const auto& child : table->Children()) {
            if (auto* image = child->GetComponent<platform::Image>();
                image && child->Name().starts_with("Cell")) {
                image->color = child->Name() == chosen ? kChosenCell : kCell;
            }
        }
    }
}

void StatsSceneUI::OnClickSetting(const std::string& setting) {
    if (setting.size() != 2) {
        return;
    }
    // One character for each number, as in the cell names: "53" gives 5 tiles and 3 back. The
    // subtraction does not check for digits, so IsMenuChoice has to accept the pair before it is
    // shown.
    const GameSettings s{setting[0] - '0', setting[1] - '0'};
    if (s.IsMenuChoice()) {
        ShowSetting(s.chain, s.backNum);
    }
}

void StatsSceneUI::OnClickBackButton() {
    fadeManager->FadeOutAndLoad(0.3f, platform::tween::Ease::InQuad, "Title");
}

} // namespace tileback
