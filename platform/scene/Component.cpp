// SPDX-License-Identifier: MIT
#include "platform/scene/Component.h"

#include "platform/scene/GameObject.h"

namespace platform {

// Each answer comes from the owning object, which must be set before these calls;
// IsActiveAndEnabled alone accepts a component without one, returning false.
Transform& Component::GetTransform() const {
    return object_->transform;
}
Engine& Component::GetEngine() const {
    return object_->GetEngine();
}
CompositeDisposable& Component::Lifetime() const {
    return object_->Lifetime();
}
bool Component::IsActiveAndEnabled() const {
    return object_ && object_->ActiveInHierarchy();
}

} // namespace platform
