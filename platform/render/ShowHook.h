// SPDX-License-Identifier: MIT
#pragma once

#include "platform/render/PixelRect.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace platform {

// Shows the given parts of a window's pixels (`width` × `height`, `stride`
// pixels a row, RGBA in memory) in place of SDL: a page puts them on its
// canvas itself. Returns false when it cannot, and SDL shows them.
using ShowHook = std::function<bool(const std::uint32_t* pixels, int width, int height, int stride,
                                    const std::vector<PixelRect>& parts)>;

} // namespace platform
