/*
 * Reads shapes and text anchors from their names, throwing FieldError for a name it doesn't know,
 * and turns an anchor into the fractions that place text within its rectangle.
 */
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include "platform/scene/ComponentRegistry.h"

#include <array>
#include <string_view>
#include <utility>

namespace platform {

void Image::SetShapeName(const std::string& name) {
    if (std::optional<Shape> s = ParseShape(name)) {
        shape = *s;
        return;
    }
    throw FieldError("unknown shape \"" + name + "\" (square, rounded, circle, ring or arrow)");
}

namespace {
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
    // The spelling must match exactly, case included. An unknown name throws with alignment left
    // as it was.
    for (const auto& [anchor, spelling] : kAnchors) {
        if (spelling == name) {
            alignment = anchor;
            return;
        }
    }
    throw FieldError("unknown alignment \"" + name + "\" (UpperLeft ... MiddleCenter ... LowerRight)");
}

float Text::AlignX() const {
    // Relies on the anchors being numbered row by row from the upper left, three to a row: value 5
    // is column 2, so 1.0, the right edge.
    const int column = static_cast<int>(alignment) % 3;
    return static_cast<float>(column) * 0.5f;
}

float Text::AlignY() const {
    // Rows count downwards while y points up, hence the subtraction: value 5 is row 1 and gives
    // 0.5, value 0 gives 1.0, the top.
    const int row = static_cast<int>(alignment) / 3;
    return 1.0f - static_cast<float>(row) * 0.5f;
}

} // namespace platform
