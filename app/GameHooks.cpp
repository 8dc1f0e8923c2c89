#include "app/GameHooks.h"

#include "app/App.h"
#include "platform/render/Camera.h"
#include "platform/scene/Engine.h"
#include "play/Autoplayer.h"
#include "play/GameComponents.h"
#include "play/TimeKeeper.h"
#include "records/Storage.h"

#include <charconv>
#include <memory>

namespace tileback {

std::string CheckSetting(const std::string& key, const std::string& value) {
    int lo = 0;
    int hi = 0;
    if (key == "Chain") {
        lo = 3;
        hi = 20;
    } else if (key == "BackNum") {
        lo = 1;
        hi = 10;
    } else {
        return "";
    }
    int parsed = 0;
    auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), parsed);
    if (value.empty() || error != std::errc() || end != value.data() + value.size() ||
        parsed < lo || parsed > hi || value[0] == '-') {
        return "--set " + key + "=" + value + ": " + key + " must be a whole number from " +
               std::to_string(lo) + " to " + std::to_string(hi);
    }
    return "";
}

AppHooks MakeGameHooks(const Options& options) {
    AppHooks hooks;
    hooks.registerComponents = [](platform::Engine& engine) {
        RegisterGameComponents(engine.registry);
    };

    auto autoplayer = std::make_shared<std::unique_ptr<Autoplayer>>();
    hooks.beforeFirstScene = [options, autoplayer](App& app) {
        platform::Engine& engine = app.GetEngine();
        for (const auto& [key, value] : options.sets) {
            if (std::string complaint = CheckSetting(key, value); !complaint.empty()) {
                throw AppError(2, complaint);
            }
            Storage::Set(engine, key, value);
        }
        if (options.timeLimit) {
            const float limit = static_cast<float>(*options.timeLimit);
            auto previous = engine.scenes.onSceneLoaded;
            engine.scenes.onSceneLoaded = [&engine, limit, previous](platform::Scene& scene) {
                if (previous) {
                    previous(scene);
                }
                if (TimeKeeper* keeper = engine.scenes.FindObjectOfType<TimeKeeper>()) {
                    keeper->timeLimit = limit;
                }
            };
        }
        if (options.autoplay) {
            auto worldToScreen = [&engine](platform::Vec3 world) {
                if (auto* camera = engine.scenes.FindObjectOfType<platform::Camera>()) {
                    return camera->WorldToScreen(world, engine.screenSize);
                }
                return platform::Vec2{};
            };
            *autoplayer = std::make_unique<Autoplayer>(
                *options.autoplay, worldToScreen,
                [&app](platform::InputEvent e) { app.Push(std::move(e)); });
        }
    };
    hooks.afterFrame = [autoplayer](App& app) {
        if (*autoplayer) {
            (*autoplayer)->Feed(app.GetEngine());
        }
    };
    return hooks;
}

} // namespace tileback
