#include "effects/EffectComponents.h"

#include "effects/FadeManager.h"
#include "effects/ScreenEffectManager.h"

namespace tileback {

void RegisterEffectComponents(platform::ComponentRegistry& registry) {
    FadeManager::Register(registry);
    ScreenEffectManager::Register(registry);
}

} // namespace tileback
