// SPDX-License-Identifier: MIT
#pragma once

#include "platform/ui/Graphic.h"

#include <string>

namespace platform {

// Where a text sits in its rectangle.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

// A UI text: UTF-8 `text` (Japanese and Latin alike), in the family
// "Noto Sans CJK JP", `fontSize` canvas units tall, aligned in its object's
// RectTransform and tinted by `color`. Lines break at '\n', and also at the
// rectangle's width when `wrap` is set. Texts do not catch pointers unless
// `raycastTarget` is set, so a label never hides the button under it.
class Text : public Graphic {
public:
    Text() { raycastTarget = false; }

    std::string text;
    float fontSize = 40.0f;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool bold = false;
    bool wrap = false;

    void SetAlignmentName(const std::string& name);
    // Horizontal part of the alignment: 0 left, 0.5 centre, 1 right.
    float AlignX() const;
    // Vertical part: 0 bottom, 0.5 middle, 1 top.
    float AlignY() const;
};

} // namespace platform
