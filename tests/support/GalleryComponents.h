// SPDX-License-Identifier: MIT
#pragma once

#include "platform/scene/Component.h"
#include "platform/tween/Ease.h"

#include <string>
#include <vector>

namespace platform {
class ComponentRegistry;
class RectTransform;
class Text;
} // namespace platform

// The components of the widget gallery scene (tests/data/Gallery.json), which
// shows every widget and ease for tests, benchmarks and a look by eye
// (tests/tileback-gallery).
namespace tileback {

// Registers GalleryEase and GalleryLog for scene data.
void RegisterGalleryComponents(platform::ComponentRegistry& registry);

// Shows one ease in motion in the widget gallery: moves `dot` across
// `distance` canvas units in `duration` seconds with `ease`, waits `pause`
// seconds, jumps back and starts again, for as long as its object lives.
class GalleryEase : public platform::Component {
public:
    platform::tween::Ease ease = platform::tween::Ease::Linear;
    platform::RectTransform* dot = nullptr;
    float distance = 300.0f;
    float duration = 1.5f;
    float pause = 0.5f;

    void Start() override;

private:
    void Play();
    float startX_ = 0.0f;
};

// A label of the widget gallery that shows what its widgets report, and keeps
// the reports for tests.
class GalleryLog : public platform::Component {
public:
    platform::Text* label = nullptr;
    std::vector<std::string> entries;

    void Log(const std::string& what);
    void ShowValue(float value);
    void ShowText(const std::string& text);
};

} // namespace tileback
