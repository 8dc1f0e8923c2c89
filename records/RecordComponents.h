#pragma once

namespace platform {
class ComponentRegistry;
}

namespace tileback {

// Registers the records' component types (the scene-shared store) for scene data.
void RegisterRecordComponents(platform::ComponentRegistry& registry);

} // namespace tileback
