// SPDX-License-Identifier: MIT
#include "board/Tile.h"

#include "platform/visual/LineRenderer.h"
#include "platform/visual/SpriteRenderer.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "settings/PlayerSettings.h"

#include <cmath>
#include <numbers>

namespace tileback {

namespace {
// Plays a tile's effects by starting tweens on the engine, whose callbacks write the colour,
// scale, sprite offset and cue alpha over time. Tweens are grouped by id: colour and scale carry
// the tile's object, while the shake, the ring pulse and the cue fade carry the renderer they
// change, so one group can be killed without disturbing another. Awake looks up the renderers
// before any effect can use them, and steps whose renderer is absent do nothing.
constexpr platform::Color kGreen{0, 1, 0, 1};
constexpr platform::Color kCyan{0, 1, 1, 1};
constexpr platform::Color kWhite{1, 1, 1, 1};
constexpr platform::Color kRed{1, 0, 0, 1};
// White plus red × 2 ÷ 2.5, brighter than white on purpose: (1.8, 1, 1, 1.8).
const platform::Color kIncorrect = kWhite + kRed * (2.0f / 2.5f);
} // namespace

void Tile::Register(platform::ComponentRegistry& registry) {
    registry.Register<Tile>("Tile")
        .Field("tileId", &Tile::tileId)
        .Field("defaultColor", &Tile::defaultColor);
}

Tile::Tile() = default;

void Tile::Awake() {
    spriteRenderer = Object().GetComponent<platform::SpriteRenderer>();
    lineRenderer = Object().GetComponentInChildren<platform::LineRenderer>();
    if (platform::GameObject* ring = Object().Child("HintRing")) {
        hintRing = ring->GetComponent<platform::SpriteRenderer>();
    }
    if (platform::GameObject* mark = Object().Child("Cue")) {
        cue = mark->GetComponent<platform::SpriteRenderer>();
    }
    if (lineRenderer) {
        lineRenderer->startWidth = kLineWidth;
        lineRenderer->endWidth = kLineWidth;
        // Point 0 stays at the tile's own origin from here on; DrawLine moves only point 1.
        lineRenderer->SetPosition(0, {0, 0, 0});
    }
}

// The pointer's id is dropped, so subscribers learn which tile was entered but not by which
// pointer.
void Tile::OnPointerEnter(long long) {
    onTouchEnter.OnNext(tileId);
}

void Tile::DrawLine(platform::Vec3 targetPosition) {
    if (!lineRenderer) {
        return;
    }
    // The point is stored as an offset from the tile: a tile at x = 1 with a target at x = 3 gives
    // 2 * 0.8 = 1.6.
    lineRenderer->SetPosition(1, (targetPosition - GetTransform().Position()) * 0.8f);
}

// Aiming at the tile's own position makes the offset zero, so both ends meet and the line has no
// length.
void Tile::EraseLine() {
    DrawLine(GetTransform().Position());
}

void Tile::CompleteEffect() {
    EraseLine();
}

// The line takes the same colour as the sprite, so it fades together with the tile.
void Tile::UpdateColor(platform::Color color) {
    if (spriteRenderer) {
        spriteRenderer->color = color;
    }
    if (lineRenderer) {
        lineRenderer->color = color;
    }
}

void Tile::UpdateScale(float scale) {
    GetTransform().localScale = {scale, scale, scale};
}

// Reaches only the colour and scale tweens, which are tagged with the tile's object.
void Tile::StopTweens() {
    GetEngine().tweens.KillById(&Object());
}

// Returns the tween so that a caller can still set its ease. With `completes` false the line is
// left as it is when the colour arrives.
platform::tween::Tween Tile::ColorTween(platform::Color from, platform::Color to, float duration,
                                        bool completes) {
    auto tween = GetEngine()
                     .tweens
                     .FromTo<platform::Color>([this](platform::Color c) { UpdateColor(c); }, from,
                                              to, duration)
                     .SetId(&Object())
                     .SetLink(&Object());
    if (completes) {
        tween.OnComplete([this] { CompleteEffect(); });
    }
    return tween;
}

void Tile::EmitMarkEffect() {
    StopTweens();
    ColorTween(kGreen, defaultColor, 1.0f, true);
    ShowCue(platform::Shape::Circle, 1.0f, false);
}

// Without StopTweens, an earlier colour tween goes on writing the same colour beside this one; the
// ring and cue do replace their own earlier tweens.
void Tile::EmitHintEffect() {
    ColorTween(kCyan, defaultColor, 0.6f, true);
    PulseHintRing();
    ShowCue(platform::Shape::Ring, 0.6f, false);
}

void Tile::ShowCue(platform::Shape shape, float duration, bool stays) {
    if (!cue) {
        return;
    }
    platform::SpriteRenderer* mark = cue;
    auto& tweens = GetEngine().tweens;
    // Must come before both early returns below, or an older fade would go on changing the alpha
    // of a mark that was just hidden or meant to stay.
    tweens.KillById(mark);
    if (!Settings::Of(GetEngine()).Current().colourCues) {
        // Also clears a mark that was left standing by an effect played while the cues were on.
        mark->color.a = 0.0f;
        return;
    }
    mark->shape = shape;
    // The fade below follows 1 - k * k: from 0.8 it is still 0.6 halfway through, and 0 at the
    // end.
    mark->color.a = kCueAlpha;
    if (stays) {
        return;
    }
    // Held for the first half, as the colour is still bright, then gone with it.
    tweens
        .FromTo<float>([mark](float k) { mark->color.a = kCueAlpha * (1.0f - k * k); }, 0.0f,
                       1.0f, duration)
        .SetEase(platform::tween::Ease::Linear)
        .SetId(mark)
        .SetLink(&Object());
}

// The shake and the ring pulse are tagged with the picture and the ring, not
// with the tile: stopping the tile's tweens (the next effect) must not leave
// the picture off centre or a ring hanging half faded. Each ends where it
// began, at the centre and invisible.
void Tile::PulseHintRing() {
    if (!hintRing) {
        return;
    }
    platform::SpriteRenderer* ring = hintRing;
    auto& tweens = GetEngine().tweens;
    tweens.KillById(ring);
    tweens
        .FromTo<float>(
            [ring, growth = Settings::Of(GetEngine()).Current().reducedMotion ? 0.0f
                                                                              : kRingGrowth](
                float k) {
                // `k` is already eased. At k = 0.5 the ring is 1.125 times its size at alpha 0.5;
                // with growth 0 the scale stays 1. The setting is read once, when the pulse
                // starts.
                const float grow = 1.0f + growth * k;
                ring->GetTransform().localScale = {grow, grow, 1.0f};
                ring->color.a = 1.0f - k;
            },
            0.0f, 1.0f, kRingTime)
        .SetEase(platform::tween::Ease::OutCubic)
        .SetId(ring)
        .SetLink(&Object());
}

void Tile::Shake() {
    platform::SpriteRenderer* sprite = spriteRenderer;
    if (!sprite || Settings::Of(GetEngine()).Current().reducedMotion) {
        return;
    }
    auto& tweens = GetEngine().tweens;
    // Two shakes at once would both write the offset, so the earlier one is dropped.
    tweens.KillById(sprite);
    tweens
        .FromTo<float>(
            [sprite](float k) {
                // Four full swings fit into k = 0..1, and the factor 1 - k below shrinks them. The
                // first peak, at k = 1/16, reaches 0.12 * 15/16 = 0.1125; at both ends the offset
                // is zero.
                const float swing = std::sin(k * kShakeSwings * 2.0f * std::numbers::pi_v<float>);
                sprite->offset = {kShakeReach * (1.0f - k) * swing, 0.0f};
            },
            0.0f, 1.0f, kShakeTime)
        .SetEase(platform::tween::Ease::Linear)
        .SetId(sprite)
        .SetLink(&Object());
}

// Starts from cyan, the colour in which a correct touch leaves the tile, so the fade begins
// without a jump.
void Tile::EmitPatternCorrectEffect() {
    ColorTween(kCyan, defaultColor, 0.4f, true);
    ShowCue(platform::Shape::Diamond, 0.4f, false);
}

void Tile::EmitCorrectTouchEffect() {
    StopTweens();
    ColorTween(kWhite, kCyan, 0.4f, false).SetEase(platform::tween::Ease::OutBounce);
    GetEngine()
        .tweens.FromTo<float>([this](float s) { UpdateScale(s); }, 1.3f, 1.0f, 0.4f)
        .SetEase(platform::tween::Ease::OutBounce)
        .SetId(&Object())
        .SetLink(&Object());
    // The duration is unused because a cue that stays returns before its fade is made.
    ShowCue(platform::Shape::Check, 0.0f, true);
}

void Tile::EmitIncorrectTouchEffect() {
    EraseLine();
    StopTweens();
    // Passes false because the scale tween below, of equal length, carries the completion instead;
    // it erases the line once more at the end.
    ColorTween(kIncorrect, defaultColor, 0.4f, false);
    GetEngine()
        .tweens.FromTo<float>([this](float s) { UpdateScale(s); }, 1.3f, 1.0f, 0.4f)
        .SetId(&Object())
        .SetLink(&Object())
        .OnComplete([this] { CompleteEffect(); });
    Shake();
    ShowCue(platform::Shape::Cross, 0.4f, false);
}

} // namespace tileback
