/*
 * Turns the tracer's signals into floating texts and trace events. Awake notes where each floater
 * rests, hides it and subscribes to the tracer. A wrong touch or a bonus then writes its event and
 * passes its text to Float, while a hint only writes the event. Float shows the text and starts a
 * tween that hides it again at the end. The resting places must be read before the first tween
 * moves a text, and either floater may be left unset, but the tracer may not.
 */
#include "play/FeedbackCues.h"

#include "settings/PlayerSettings.h"
#include "settings/Texts.h"

#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "play/PatternTracer.h"

#include <cmath>
#include <vector>

namespace tileback {

// U+2212 MINUS SIGN, then "1 %" as the rule is written elsewhere.
const std::string FeedbackCues::kWrongText = "\xE2\x88\x92" "1 %";

// Rounds to the nearest whole number, halves away from zero: 10.5 gives "+11 bonus".
std::string FeedbackCues::BonusText(float bonus) {
    return "+" + std::to_string(static_cast<int>(std::lround(bonus))) + " bonus";
}

void FeedbackCues::Register(platform::ComponentRegistry& registry) {
    registry.Register<FeedbackCues>("FeedbackCues")
        .Field("patternTracer", &FeedbackCues::patternTracer)
        .Field("wrongFloater", &FeedbackCues::wrongFloater)
        .Field("bonusFloater", &FeedbackCues::bonusFloater);
}

void FeedbackCues::Awake() {
    if (!patternTracer) {
        throw platform::SceneDataError(Object().Path() +
                                       ": FeedbackCues needs patternTracer set in the scene");
    }
    // A missing floater or RectTransform gives a zero place, which does no harm because Float
    // checks for both before it moves anything.
    auto home = [](platform::Text* floater) {
        if (!floater) {
            return platform::Vec2{};
        }
        floater->Object().SetActive(false);
        auto* rect = floater->Object().GetComponent<platform::RectTransform>();
        return rect ? rect->AnchoredPosition() : platform::Vec2{};
    };
    wrongHome_ = home(wrongFloater);
    bonusHome_ = home(bonusFloater);

    platform::Engine& engine = GetEngine();
    patternTracer->onWrongTouch
        .Subscribe([this, &engine](const int& tile) {
            engine.trace.Write("cue", {{"kind", "wrong"}, {"tile", tile}, {"text", kWrongText}});
            Float(wrongFloater, wrongHome_, kWrongText);
        })
        .AddTo(Object());
    patternTracer->onPatternBonus
        .Subscribe([this, &engine](const float& bonus) {
            // The trace keeps this fixed English wording while the screen gets the translated one,
            // so a reader of the trace need not know the player's language. Both round the bonus
            // in the same way.
            const std::string text = BonusText(bonus);
            engine.trace.Write("cue", {{"kind", "bonus"}, {"value", bonus}, {"text", text}});
            Float(bonusFloater, bonusHome_,
                  Texts::TrFormat(engine, "+{0} bonus",
                                  {std::to_string(static_cast<int>(std::lround(bonus)))}));
        })
        .AddTo(Object());
    // The tiles show the hint themselves (a fill and a ring); the trace says so.
    patternTracer->onHintShown
        .Subscribe([&engine](const std::vector<int>& tiles) {
            engine.trace.Write("cue", {{"kind", "hint"}, {"tiles", tiles}});
        })
        .AddTo(Object());
}

void FeedbackCues::Float(platform::Text* floater, platform::Vec2 home, const std::string& text) {
    if (!floater) {
        return;
    }
    platform::GameObject& object = floater->Object();
    auto* rect = object.GetComponent<platform::RectTransform>();
    object.SetActive(true);
    floater->text = text;
    floater->color.a = 1.0f;
    if (rect) {
        rect->SetAnchoredPosition(home);
    }
    auto& tweens = GetEngine().tweens;
    // The floater's own address is the tween's id, so this ends only the earlier run of the same
    // text. Left alive, that run would go on moving and fading the text against the new one.
    tweens.KillById(floater);
    // Reduced motion: the text stays where it appears and only fades.
    const float rise = Settings::Of(GetEngine()).Current().reducedMotion ? 0.0f : kRise;
    // `k` is the eased progress from 0 to 1. At k = 0.5 a text with the full rise of 60 stands 30
    // units above its place with an alpha of 0.875.
    tweens
        .FromTo<float>(
            [floater, rect, home, rise](float k) {
                if (rect) {
                    rect->SetAnchoredPosition({home.x, home.y + rise * k});
                }
                // Held nearly whole for the first half, so it can be read, then gone.
                floater->color.a = 1.0f - k * k * k;
            },
            0.0f, 1.0f, kFloatTime)
        .SetEase(platform::tween::Ease::OutCubic)
        .SetId(floater)
        .SetLink(&object)
        .OnComplete([&object] { object.SetActive(false); });
}

} // namespace tileback
