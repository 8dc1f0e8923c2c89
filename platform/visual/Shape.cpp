// SPDX-License-Identifier: MIT
#include "platform/visual/Shape.h"

#include <array>
#include <utility>

namespace platform {

namespace {
// Both lookups below search this one table, so names and shapes agree in either direction. A shape
// without a row here cannot be parsed and is named "square".
constexpr std::array<std::pair<Shape, std::string_view>, 8> kNames{{
    {Shape::Square, "square"},
    {Shape::Rounded, "rounded"},
    {Shape::Circle, "circle"},
    {Shape::Ring, "ring"},
    {Shape::Arrow, "arrow"},
    {Shape::Check, "check"},
    {Shape::Cross, "cross"},
    {Shape::Diamond, "diamond"},
}};
} // namespace

std::optional<Shape> ParseShape(std::string_view name) {
    for (const auto& [shape, spelling] : kNames) {
        // The match is exact and case-sensitive: "ring" is found, "Ring" is not.
        if (spelling == name) {
            return shape;
        }
    }
    return std::nullopt;
}

std::string_view ShapeName(Shape shape) {
    for (const auto& [s, spelling] : kNames) {
        if (s == shape) {
            return spelling;
        }
    }
    return "square";
}

} // namespace platform
