// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string_view>

namespace platform {

// The built-in pictures sprites and images are drawn with; the renderer makes
// their textures by code at start-up. Square is a plain filled rectangle.
enum class Shape { Square, Rounded, Circle, Ring, Arrow };

// The shape spelled `name` in lower case ("rounded"), or nothing.
std::optional<Shape> ParseShape(std::string_view name);
std::string_view ShapeName(Shape shape);

} // namespace platform
