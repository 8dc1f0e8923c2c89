// SPDX-License-Identifier: MIT
#pragma once

#include <stdexcept>

namespace platform {

// Drawing cannot start: no display, no font, no renderer. The message names
// what is missing and, where a package brings it, which Debian package.
struct RenderError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

} // namespace platform
