#pragma once

namespace platform {
class ComponentRegistry;
}

namespace tileback {

// Registers the components of the widget gallery scene (tests/data/Gallery.json):
// GalleryEase, a dot sliding along a track with one ease, again and again;
// GalleryLog, a label that shows what the gallery's widgets report.
void RegisterGalleryComponents(platform::ComponentRegistry& registry);

} // namespace tileback
