// SPDX-License-Identifier: MIT
#include "platform/ui/Text.h"

#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/RectTransform.h"

#include <array>
#include <cmath>
#include <string_view>
#include <utility>

namespace platform {

namespace {
// Turns alignment names into TextAnchor values, and those into horizontal and vertical fractions.
// SetAlignmentName searches this table for an exact spelling, while AlignX and AlignY compute from
// the enum's number, so TextAnchor must stay in rows of three starting at the upper left.
constexpr std::array<std::pair<TextAnchor, std::string_view>, 9> kAnchors{{
    {TextAnchor::UpperLeft, "UpperLeft"},
    {TextAnchor::UpperCenter, "UpperCenter"},
    {TextAnchor::UpperRight, "UpperRight"},
    {TextAnchor::MiddleLeft, "MiddleLeft"},
    {TextAnchor::MiddleCenter, "MiddleCenter"},
    {TextAnchor::MiddleRight, "MiddleRight"},
    {TextAnchor::LowerLeft, "LowerLeft"},
    {TextAnchor::LowerCenter, "LowerCenter"},
    {TextAnchor::LowerRight, "LowerRight"},
}};
} // namespace

void Text::SetAlignmentName(const std::string& name) {
    for (const auto& [anchor, spelling] : kAnchors) {
        if (spelling == name) {
            alignment = anchor;
            return;
        }
    }
    // Reached only without a match, so alignment keeps its former value.
    throw FieldError("unknown alignment \"" + name +
                     "\" (UpperLeft ... MiddleCenter ... LowerRight)");
}

float Text::AlignX() const {
    // MiddleRight is 5: 5 % 3 = 2 gives 1 here, and 5 / 3 = 1 gives 0.5 in AlignY.
    const int column = static_cast<int>(alignment) % 3;
    return static_cast<float>(column) * 0.5f;
}

float Text::AlignY() const {
    // Rows count down from the top while the result grows upwards, hence the subtraction:
    // LowerLeft is 6, row 2, so 0.
    const int row = static_cast<int>(alignment) / 3;
    return 1.0f - static_cast<float>(row) * 0.5f;
}

} // namespace platform
