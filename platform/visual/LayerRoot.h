// SPDX-License-Identifier: MIT
#pragma once

namespace platform {

// Marks a root object whose tree is a layer of its own, drawn by a pass of
// its own (a UI canvas) rather than as part of the world.
class LayerRoot {
public:
    virtual ~LayerRoot() = default;
};

} // namespace platform
