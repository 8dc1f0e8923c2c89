// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string_view>

namespace platform {

// The built-in pictures sprites and images are drawn with; the renderer makes
// their textures by code at start-up. Square is a plain filled rectangle;
// Check (a tick), Cross and Diamond are the marks a tile can carry beside
// its colour.
enum class Shape { Square, Rounded, Circle, Ring, Arrow, Check, Cross, Diamond };

// The shape spelled `name` in lower case ("rounded"), or nothing.
std::optional<Shape> ParseShape(std::string_view name);
std::string_view ShapeName(Shape shape);

} // namespace platform
