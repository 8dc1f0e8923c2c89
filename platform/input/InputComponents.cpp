// SPDX-License-Identifier: MIT
#include "platform/input/InputComponents.h"

#include "platform/input/BoxCollider2D.h"
#include "platform/scene/ComponentRegistry.h"

namespace platform {

// Ties the type name and two field names to BoxCollider2D's members, so renaming a member leaves
// the strings unchanged.
void RegisterInputComponents(ComponentRegistry& registry) {
    registry.Register<BoxCollider2D>("BoxCollider2D")
        .Field("size", &BoxCollider2D::size)
        .Field("offset", &BoxCollider2D::offset);
}

} // namespace platform
