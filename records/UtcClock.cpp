/*
 * Looks up the engine's clock service for callers needing UTC time.
 */
#include "records/UtcClock.h"

#include "platform/scene/Engine.h"

namespace tileback {

UtcClock& UtcClock::Of(platform::Engine& engine) {
    return engine.services.Get<UtcClock>();
}

} // namespace tileback
