// SPDX-License-Identifier: MIT
#include "effects/EffectComponents.h"

#include "effects/EmitEffectInTouch.h"
#include "effects/FadeManager.h"
#include "effects/ScreenEffectManager.h"
#include "effects/TouchEffect.h"

namespace tileback {

// Hands the one registry to each component's own Register, so every type's name and fields stay
// defined with the type and not here.
void RegisterEffectComponents(platform::ComponentRegistry& registry) {
    FadeManager::Register(registry);
    ScreenEffectManager::Register(registry);
    EmitEffectInTouch::Register(registry);
    TouchEffect::Register(registry);
}

} // namespace tileback
