#include "app/GameHooks.h"

#include "app/App.h"
#include "platform/net/HttpClient.h"
#include "platform/visual/Camera.h"
#include "platform/scene/Engine.h"
#include "protocol/DataDirectory.h"
#include "play/Autoplayer.h"
#include "play/PlayComponents.h"
#include "play/TimeKeeper.h"
#include "records/API.h"
#include "rules/GameSettings.h"
#include "records/LocalData.h"
#include "records/LocalStorage.h"
#include "records/RecordComponents.h"
#include "store/Storage.h"
#include "scenes/SceneComponents.h"

#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>

namespace tileback {

namespace {

// The game's one HTTP client and the ranking API's context that uses it, made
// just before the first scene; the context ends before the client.
struct Network {
    std::unique_ptr<platform::net::HttpClient> client;
    platform::Disposable api;
};

} // namespace

std::string CheckSetting(const std::string& key, const std::string& value) {
    const std::string complaint = GameSettings::Check(key, value);
    return complaint.empty() ? "" : "--set " + key + "=" + value + ": " + complaint;
}

AppHooks MakeGameHooks(const Options& options) {
    AppHooks hooks;
    hooks.registerComponents = [](platform::Engine& engine) {
        RegisterRoundComponents(engine.registry);
        RegisterRecordComponents(engine.registry);
        RegisterSceneComponents(engine.registry);
    };

    auto autoplayer = std::make_shared<std::unique_ptr<Autoplayer>>();
    auto network = std::make_shared<Network>();
    hooks.beforeFirstScene = [options, autoplayer, network](App& app) {
        platform::Engine& engine = app.GetEngine();
        // Without --data-dir the data file's place is chosen at its first use
        // (TILEBACK_DATA_DIR, else the platform's), so a test may choose its own first.
        if (options.dataDir) {
            LocalStorage::SetDataDirectory(options.dataDir);
        }
        std::string hostName;
        try {
            hostName = API::ChooseHostName(
                options.baseUrl, std::getenv("TILEBACK_BASE_URL"),
                API::LocalHostName(protocol::DataDirectory::Resolve(options.dataDir)));
        } catch (const std::invalid_argument& e) {
            throw AppError(2, e.what());
        }
        network->client = std::make_unique<platform::net::HttpClient>();
        // Registrations and renames send the id kept in the local data file.
        network->api = API::Configure({network->client.get(), hostName,
                                       [] {
                                           auto info = LocalData::PlayerInfo();
                                           return info ? info->id : std::nullopt;
                                       },
                                       &engine.trace});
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
    hooks.pollNetwork = [network](App&) {
        if (network->client) {
            network->client->Poll();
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
