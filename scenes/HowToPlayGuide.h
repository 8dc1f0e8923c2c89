// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Disposable.h"
#include "platform/scene/Component.h"
#include "platform/scene/ComponentRegistry.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace platform {
class GameObject;
class Text;
} // namespace platform

namespace tileback {

class FadeManager;
class PatternTracer;
class ScoreManager;

// The guided round of scene "HowToPlay": the game's own board, tracer and
// score, played slowly in two parts, at the tracer's back number (1) and
// then at `secondBackNum` (2), each until `pathsPerPart` paths are traced.
// Every path shown is numbered as it appears (a badge on its first tile);
// while the player traces, an arrow stands on the tile to touch next,
// pointing the way, the line "trace path K now" names the path, and the
// hints run from the first moment instead of after the first touch. Each
// step has a short sentence, also written to the trace as a "cue" of kind
// "guide". There is no clock, and the guide keeps nothing: no score leaves
// the scene (it never reaches "Result"), so nothing is registered, no best,
// history or record is kept. Opening it marks the guide as seen
// (FirstLaunch).
//
// Like the game controller, notifications only note what happened; the
// guide's next per-frame step does the work, except that the judging closes
// at once when a part's last path is complete.
class HowToPlayGuide : public platform::Component {
public:
    static void Register(platform::ComponentRegistry& registry);

    // Where the guide stands.
    enum class Step {
        // Fading in, or between the parts.
        Wait,
        // The opening run shows the part's first paths; touches do not count.
        Watch,
        // The player traces; the arrow and the line show the path.
        Trace,
        // Both parts are done; the end panel is up.
        Done,
    };

    // How long a path's number stays up, then fades.
    static constexpr double kBadgeHold = 2.2;
    static constexpr double kBadgeFade = 0.5;

    void Awake() override;
    void Update() override;

    // Back to the title (also the back key).
    void OnClickReturnButton();
    // On to a game, with the settings the store holds (the game's defaults
    // when none was chosen).
    void OnClickPlayButton();

    Step CurrentStep() const { return step_; }
    // 1 or 2.
    int Part() const { return part_ + 1; }
    // The current part's back number.
    int BackNum() const { return backNum_; }
    // The number of the path to trace now, counted from 1 in each part.
    int PathToTrace() const { return completed_ + 1; }
    // The number the last path shown was given.
    int PathsShown() const { return shown_; }

    FadeManager* fadeManager = nullptr;
    PatternTracer* patternTracer = nullptr;
    ScoreManager* scoreManager = nullptr;
    // A world sprite put on the tile to touch next, turned toward the way on.
    platform::GameObject* arrow = nullptr;
    // "trace path 1 now", shown while tracing.
    platform::Text* traceLine = nullptr;
    // The step's sentence.
    platform::Text* sentence = nullptr;
    // Which part, which back number; optional.
    platform::Text* partText = nullptr;
    // Path numbers, used in turn: each an object with a text in it or its children.
    std::vector<platform::GameObject*> badges;
    // Shown when both parts are done.
    platform::GameObject* donePanel = nullptr;

    int secondBackNum = 2;
    int pathsPerPart = 3;
    // The pause after the first part, with its sentence up.
    float pauseBetween = 3.5f;

private:
    struct Badge {
        platform::GameObject* object = nullptr;
        int tile = -1;
        double age = 0.0;
    };

    void BeginPart(int part);
    void BeginTracing();
    void OnShown(const std::vector<int>& tiles);
    void OnWrong(int tile);
    void OnPathDone();
    // Shows the step's sentence, `pattern` of the texts' catalogue filled
    // with `args`, in the player's language, and traces it in English with
    // `fields` (an object).
    void Say(const std::string& step, std::string_view pattern,
             const std::vector<std::string>& args,
             const nlohmann::json& fields = nlohmann::json::object());
    // Says path k is the one to trace, on the trace line too.
    void SayTrace(int k);
    void PlaceArrow();
    void UpdateBadges(double dt);
    void ShowBadge(int number, int tile);

    Step step_ = Step::Wait;
    int part_ = 0;
    int backNum_ = 1;
    int shown_ = 0;
    int completed_ = 0;
    // Noted by notifications, acted on in the next step.
    bool begin_ = false;
    bool runEnded_ = false;
    int pathsDone_ = 0;
    bool leaving_ = false;
    std::vector<Badge> badges_;
    std::size_t nextBadge_ = 0;
    platform::Disposable pause_;
};

} // namespace tileback
