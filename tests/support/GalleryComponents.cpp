// SPDX-License-Identifier: MIT
#include "support/GalleryComponents.h"

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Engine.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <cstdio>

namespace tileback {

// Moves a dot back and forth over one path and records what widgets report. Start saves the dot's
// x once and calls Play, whose finished tween starts a timer that calls Play again. The log
// methods add to the entries before they touch the label, so reports are kept even without one.
void GalleryEase::Start() {
    if (dot) {
        startX_ = dot->AnchoredPosition().x;
    }
    Play();
}

// Each pass starts from the saved x, not the current one, so the path doesn't drift: from 20 with
// distance 300, every pass runs 20 to 320.
void GalleryEase::Play() {
    if (!dot) {
        return;
    }
    platform::RectTransform* target = dot;
    const float from = startX_;
    platform::Engine& engine = GetEngine();
    engine.tweens
        .FromTo<float>(
            [target](float x) {
                // Reads the position afresh on each update so that y keeps its current value.
                platform::Vec2 p = target->AnchoredPosition();
                p.x = x;
                target->SetAnchoredPosition(p);
            },
            from, from + distance, duration)
        .SetEase(ease)
        .SetLink(&Object())
        .OnComplete([this, &engine] {
            // The callback holds a raw this, so the timer is tied to the object as the tween is.
            engine.scheduler.StartHeld(pause, std::nullopt, [this] { Play(); }).AddTo(Object());
        });
}

void GalleryLog::Log(const std::string& what) {
    entries.push_back(what);
    if (label) {
        label->text = "押した: " + what;
    }
}

void GalleryLog::ShowValue(float value) {
    char buffer[32];
    // Entry and label share this rounded text: 0.456 gives 0.46.
    std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(value));
    entries.push_back(buffer);
    if (label) {
        label->text = std::string("値 ") + buffer;
    }
}

void GalleryLog::ShowText(const std::string& text) {
    entries.push_back(text);
    if (label) {
        label->text = "「" + text + "」";
    }
}

void RegisterGalleryComponents(platform::ComponentRegistry& registry) {
    registry.Register<GalleryEase>("GalleryEase")
        .Field("ease", &GalleryEase::ease)
        .Field("dot", &GalleryEase::dot)
        .Field("distance", &GalleryEase::distance)
        .Field("duration", &GalleryEase::duration)
        .Field("pause", &GalleryEase::pause);
    registry.Register<GalleryLog>("GalleryLog")
        .Field("label", &GalleryLog::label)
        .Method("Log", &GalleryLog::Log)
        .Method("ShowValue", &GalleryLog::ShowValue)
        .Method("ShowText", &GalleryLog::ShowText);
}

} // namespace tileback
