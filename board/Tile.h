// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Math.h"
#include "platform/rx/Subject.h"
#include "platform/scene/Component.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/tween/Tween.h"
#include "platform/visual/Shape.h"

namespace platform {
class SpriteRenderer;
class LineRenderer;
} // namespace platform

namespace tileback {

// One square of a board. It reports when a pointer comes over it, draws a
// short line from itself toward another tile, and plays the colour and scale
// effects by which patterns are shown and touches answered. It decides nothing
// about the game; the pattern tracers drive it.
class Tile : public platform::Component {
public:
    static void Register(platform::ComponentRegistry& registry);

    Tile();

    int TileId() const { return tileId; }
    void SetTileId(int id) { tileId = id; }

    // Sets the line's far point 80% of the way from the tile's centre toward
    // `targetPosition` (scene coordinates).
    void DrawLine(platform::Vec3 targetPosition);

    // Green fading to the resting colour over 1 s, then the line is erased.
    void EmitMarkEffect();
    // Cyan fading to the resting colour over 0.6 s alongside any running
    // effect; a tile with a hint ring also pulses the ring outward around it,
    // so a hint reads as an outline and not only as a fill (with reduced
    // motion the ring stays at the tile's edge and only fades).
    void EmitHintEffect();
    // White to cyan with a bounce of scale; the tile stays cyan with its line.
    void EmitCorrectTouchEffect();
    // Erases the line, flashes bright red-white and shrinks from 1.3 to 1;
    // the picture shakes from side to side meanwhile (the object and its hit
    // area stay put, so the judging of later touches is unchanged), unless
    // the player asked for reduced motion.
    void EmitIncorrectTouchEffect();
    // Cyan fading to the resting colour over 0.4 s, then the line is erased.
    void EmitPatternCorrectEffect();

    void Awake() override;
    void OnPointerEnter(long long pointerId) override;

    // Emits the tile's id each time a pointer comes over it.
    platform::rx::Subject<int> onTouchEnter;
    int tileId = 0;
    platform::SpriteRenderer* spriteRenderer = nullptr;
    platform::LineRenderer* lineRenderer = nullptr;
    // The sprite of the child "HintRing", when the tile has one (the game
    // board's tiles do, the background's do not).
    platform::SpriteRenderer* hintRing = nullptr;
    // The sprite of the child "Cue", when the tile has one: with the
    // player's colour-blind cues on, each effect puts its own shape on the
    // tile (a dot for a shown path, a ring for a hint, a tick for a correct
    // touch, a cross for a wrong one, a diamond for a completed path), dark
    // on the bright colours, so the states differ in greyscale too.
    platform::SpriteRenderer* cue = nullptr;
    platform::Color defaultColor{0.2f, 0.2f, 0.2f, 1.0f};

    static constexpr float kLineWidth = 0.13f;
    // The wrong-touch shake: its length, its swings and how far the first one reaches.
    static constexpr float kShakeTime = 0.36f;
    static constexpr float kShakeSwings = 4.0f;
    static constexpr float kShakeReach = 0.12f;
    // The hint ring's pulse: it grows from the tile's edge and fades.
    static constexpr float kRingTime = 0.6f;
    static constexpr float kRingGrowth = 0.25f;
    // How dark a cue is drawn over the tile's colour.
    static constexpr float kCueAlpha = 0.8f;

private:
    void UpdateColor(platform::Color color);
    void UpdateScale(float scale);
    void EraseLine();
    void CompleteEffect();
    void StopTweens();
    void Shake();
    void PulseHintRing();
    // Shows `shape` as the tile's cue when the player's cues are on, fading
    // out over `duration` unless it `stays` (until the next effect).
    void ShowCue(platform::Shape shape, float duration, bool stays);
    platform::tween::Tween ColorTween(platform::Color from, platform::Color to, float duration,
                                      bool completes);
};

} // namespace tileback
