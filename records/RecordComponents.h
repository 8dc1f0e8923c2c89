// SPDX-License-Identifier: MIT
#pragma once

namespace platform {
class ComponentRegistry;
}

namespace tileback {

// Registers the records' component types (the registrations that outlive
// their scene) for scene data.
void RegisterRecordComponents(platform::ComponentRegistry& registry);

} // namespace tileback
