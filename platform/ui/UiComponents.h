// SPDX-License-Identifier: MIT
#pragma once

namespace platform {

class ComponentRegistry;

// Registers the UI components (Canvas, RectTransform, Image, Text, Button,
// Slider, InputField, VerticalLayout, ScrollView) for scene data.
void RegisterUiComponents(ComponentRegistry& registry);

} // namespace platform
