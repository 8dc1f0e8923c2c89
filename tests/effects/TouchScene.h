// SPDX-License-Identifier: MIT
#pragma once

// A screen-space canvas with a touch-effect spawner on it, in a bare engine
// driven frame by frame: each frame's input is written first, as the window
// or a script would, and the canvas is laid out as the UI does every frame.

#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiComponents.h"
#include "effects/EmitEffectInTouch.h"
#include "effects/EffectComponents.h"
#include "effects/TouchEffect.h"

#include "support/EngineFrames.h"

#include <nlohmann/json.hpp>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tileback::testing {

// One UI image element of an effect template.
inline nlohmann::json ImageElement(const std::string& name, float size,
                                   std::vector<float> at = {0, 0}) {
    return {{"name", name},
            {"components",
             {{{"type", "RectTransform"}, {"sizeDelta", {size, size}}, {"anchoredPosition", at}},
              {{"type", "Image"}, {"shape", "ring"}, {"raycastTarget", false}}}}};
}

// An effect template whose TouchEffect releases `elements` (references from
// the effect's own object), with `children` as its object's children.
inline nlohmann::json EffectTemplate(std::vector<std::string> elements,
                                     nlohmann::json children = nlohmann::json::array()) {
    return {{"name", "Burst"},
            {"components",
             {{{"type", "RectTransform"}, {"sizeDelta", {0, 0}}},
              {{"type", "TouchEffect"}, {"elements", elements}}}},
            {"children", children}};
}

class TouchScene {
public:
    // A spawner of `effect` at child index `siblingIndex`, on an object that
    // already holds `existing` children of its own.
    explicit TouchScene(const nlohmann::json& effect, int siblingIndex = 0, int existing = 0) {
        platform::RegisterUiComponents(engine.registry);
        RegisterEffectComponents(engine.registry);
        platform::GameObject& canvas = engine.scenes.CreateObject("Canvas");
        canvas.AddComponent<platform::Canvas>();
        spawnerObject = &engine.scenes.CreateObject("Touches", &canvas);
        for (int i = 0; i < existing; ++i) {
            engine.scenes.CreateObject("Existing " + std::to_string(i), spawnerObject);
        }
        spawnerObject->SetActive(false);
        spawner = spawnerObject->AddComponent<EmitEffectInTouch>();
        spawner->effect = {std::make_shared<const nlohmann::json>(effect), "test:Burst"};
        spawner->siblingIndex = siblingIndex;
        platform::LayoutCanvases(engine);
        static int counter = 0;
        trace_ = std::filesystem::temp_directory_path() /
                 ("tileback-touch-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) +
                  ".jsonl");
        engine.trace.Open(trace_.string());
    }
    ~TouchScene() { std::filesystem::remove(trace_); }
    TouchScene(const TouchScene&) = delete;
    TouchScene& operator=(const TouchScene&) = delete;

    // Makes the spawner wake; throws what its Awake throws.
    TouchScene& Activate() {
        spawnerObject->SetActive(true);
        return *this;
    }
    // One frame whose input is what `events` writes; returns the frame's number.
    long Frame(const std::function<void(platform::Input&)>& events = {}) {
        engine.input.BeginFrame();
        if (events) {
            events(engine.input);
        }
        platform::LayoutCanvases(engine);
        platform::testing::RunFrame(engine);
        return engine.clock.FrameCount();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            Frame();
        }
    }
    // The effects made so far that are still alive, in child order.
    std::vector<platform::GameObject*> Effects() const {
        std::vector<platform::GameObject*> out;
        for (const auto& child : spawnerObject->Children()) {
            if (child->GetComponent<TouchEffect>()) {
                out.push_back(child.get());
            }
        }
        return out;
    }

    // Where the "burst" events of the trace put the effects so far, in order.
    std::vector<platform::Vec2> Bursts() const {
        std::vector<platform::Vec2> out;
        std::ifstream in(trace_);
        std::string line;
        while (std::getline(in, line)) {
            auto event = nlohmann::json::parse(line);
            if (event["type"] == "burst") {
                out.push_back({event["x"].get<float>(), event["y"].get<float>()});
            }
        }
        return out;
    }

    platform::Engine engine;
    platform::GameObject* spawnerObject = nullptr;
    EmitEffectInTouch* spawner = nullptr;

private:
    std::filesystem::path trace_;
};

} // namespace tileback::testing
