#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/ComponentRegistry.h"

#include <string>

namespace platform {
class Text;
}

namespace tileback {

class PatternTracer;

// Tells the player, beside the tiles' own colours, what the judging decided:
// a wrong touch raises a "−1 %" that rises and fades beside the score, a
// completed pattern its bonus ("+11 bonus"). Each cue, the hints included,
// is a trace event "cue", so a run watched from outside sees what the
// player was shown. The floaters are texts of the scene, reused: a new cue
// of a kind restarts its floater from its place.
class FeedbackCues : public platform::Component {
public:
    static void Register(platform::ComponentRegistry& registry);

    void Awake() override;

    // The text a wrong touch floats, and the one a bonus of `bonus` floats.
    static const std::string kWrongText;
    static std::string BonusText(float bonus);

    // How long a floater takes to rise and fade, and how far it rises (canvas units).
    static constexpr float kFloatTime = 0.9f;
    static constexpr float kRise = 60.0f;

    PatternTracer* patternTracer = nullptr;
    platform::Text* wrongFloater = nullptr;
    platform::Text* bonusFloater = nullptr;

private:
    void Float(platform::Text* floater, platform::Vec2 home, const std::string& text);

    platform::Vec2 wrongHome_;
    platform::Vec2 bonusHome_;
};

} // namespace tileback
