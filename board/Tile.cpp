// SPDX-License-Identifier: MIT
#include "board/Tile.h"

#include "platform/visual/LineRenderer.h"
#include "platform/visual/SpriteRenderer.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"

namespace tileback {

namespace {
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
    if (lineRenderer) {
        lineRenderer->startWidth = kLineWidth;
        lineRenderer->endWidth = kLineWidth;
        lineRenderer->SetPosition(0, {0, 0, 0});
    }
}

void Tile::OnPointerEnter(long long) {
    onTouchEnter.OnNext(tileId);
}

void Tile::DrawLine(platform::Vec3 targetPosition) {
    if (!lineRenderer) {
        return;
    }
    lineRenderer->SetPosition(1, (targetPosition - GetTransform().Position()) * 0.8f);
}

void Tile::EraseLine() {
    DrawLine(GetTransform().Position());
}

void Tile::CompleteEffect() {
    EraseLine();
}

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

void Tile::StopTweens() {
    GetEngine().tweens.KillById(&Object());
}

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
}

void Tile::EmitHintEffect() {
    ColorTween(kCyan, defaultColor, 0.6f, true);
}

void Tile::EmitPatternCorrectEffect() {
    ColorTween(kCyan, defaultColor, 0.4f, true);
}

void Tile::EmitCorrectTouchEffect() {
    StopTweens();
    ColorTween(kWhite, kCyan, 0.4f, false).SetEase(platform::tween::Ease::OutBounce);
    GetEngine()
        .tweens.FromTo<float>([this](float s) { UpdateScale(s); }, 1.3f, 1.0f, 0.4f)
        .SetEase(platform::tween::Ease::OutBounce)
        .SetId(&Object())
        .SetLink(&Object());
}

void Tile::EmitIncorrectTouchEffect() {
    EraseLine();
    StopTweens();
    ColorTween(kIncorrect, defaultColor, 0.4f, false);
    GetEngine()
        .tweens.FromTo<float>([this](float s) { UpdateScale(s); }, 1.3f, 1.0f, 0.4f)
        .SetId(&Object())
        .SetLink(&Object())
        .OnComplete([this] { CompleteEffect(); });
}

} // namespace tileback
