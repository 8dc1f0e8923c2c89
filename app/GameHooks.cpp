// SPDX-License-Identifier: MIT
#include "app/GameHooks.h"

#include "app/App.h"
#include "app/GameSounds.h"
#include "platform/core/SoundService.h"
#include "platform/devices/MixerOutput.h"
#include "platform/files/WholeFile.h"
#include "play/GameController.h"
#include "protocol/RoundRecord.h"
#include "records/RoundArchive.h"
#include "replay/LastRound.h"
#include "replay/RoundRecorder.h"
#include "replay/RoundReplay.h"
#include "replay/RoundSceneHash.h"
#include "platform/net/HttpClient.h"
#include "platform/visual/Camera.h"
#include "platform/scene/Engine.h"
#include "protocol/DataDirectory.h"
#include "play/Autoplayer.h"
#include "play/PlayComponents.h"
#include "play/TimeKeeper.h"
#include "records/API.h"
#include "records/HandedRounds.h"
#include "rules/GameSettings.h"
#include "records/LocalData.h"
#include "records/PlayerHandle.h"
#include "records/LocalStorage.h"
#include "records/RecordComponents.h"
#include "records/ScoreRegistrations.h"
#include "records/SettingsFile.h"
#include "settings/PlayerSettings.h"
#include "settings/SceneTexts.h"
#include "records/RoundHistory.h"
#include "records/UtcTime.h"
#include "records/UtcClock.h"
#include "play/ScoreManager.h"
#include "store/Storage.h"
#include "scenes/SceneComponents.h"

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>

namespace tileback {

namespace {

// An engine's HTTP client and the ranking API's context that uses it, put
// among the engine's services just before the first scene; the context ends
// before the client.
struct Network {
    platform::net::HttpClient client;
    platform::Disposable api;
};

// The sound's volume and mute follow the player's settings, from the file at
// start and from the Settings scene as they change; among the services after
// both, so it ends before either.
struct SoundFollowsSettings {
    platform::Disposable subscription;
};

// The rounds of a run: recorded as they are played and kept in the data
// directory, or, with --replay, one record played back.
struct Rounds {
    std::unique_ptr<RoundRecorder> recorder;
    std::unique_ptr<RoundArchive> archive;
    std::optional<protocol::RoundRecord> replay;
    std::unique_ptr<RoundReplayer> replayer;
    std::uint64_t replayStep = 0;
    platform::Disposable replayEnd;
    // The id the server handed the round being played out with, if it was.
    std::optional<std::string> roundId;
};

protocol::RoundRecord ReadReplay(const std::string& file) {
    const platform::FileContent content =
        platform::WholeFile::Read(file, protocol::RoundRecord::kMaxBytes);
    if (content.status != platform::FileContent::Status::Read) {
        throw AppError(2, "--replay " + file + ": " +
                              (content.status == platform::FileContent::Status::Missing
                                   ? std::string("no such file")
                                   : content.reason));
    }
    protocol::RoundRecordRead read = protocol::RoundRecord::Decode(content.bytes);
    if (!read.record) {
        throw AppError(2, "--replay " + file + ": " + read.error);
    }
    return std::move(*read.record);
}

// Keeps the record of a round that has just ended: in the data directory,
// and for the result screen's Watch.
void KeepRound(platform::Engine& engine, RoundArchive* archive, protocol::RoundRecord record,
               std::optional<std::string> roundId) {
    const std::string bytes = record.Encode();
    if (archive) {
        archive->Keep(bytes);
    }
    engine.trace.Write("record", {{"bytes", bytes.size()},
                                  {"events", record.events.size()},
                                  {"steps", record.steps},
                                  {"score", record.claimedScore}});
    LastRound& last = engine.services.Get<LastRound>();
    last.record = std::move(record);
    last.roundId = std::move(roundId);
}

// Keeps a round that has just ended in the engine's history, at the time of
// day the app's clock says (the simulation never reads one), and traces it.
void KeepInHistory(platform::Engine& engine, const ScoreManager& score) {
    HistoryRound round;
    round.when = UtcClock::Of(engine).Now().value_or(0);
    round.chain = score.chain;
    round.backNum = score.backNum;
    round.score = score.GetScore();
    round.accepted = score.acceptedTouches;
    round.wrong = score.wrongTouches;
    round.hints = score.hintsShown;
    round.paths = score.pathsCompleted;
    round.clean = score.cleanPaths;
    RoundHistory::Of(engine).Add(round);
    engine.trace.Write("round", {{"when", UtcTime::Format(round.when)},
                                 {"chain", round.chain},
                                 {"backNum", round.backNum},
                                 {"score", round.score},
                                 {"accepted", round.accepted},
                                 {"wrong", round.wrong},
                                 {"hints", round.hints},
                                 {"paths", round.paths},
                                 {"clean", round.clean},
                                 {"registered", round.registered},
                                 {"verified", round.verified}});
}

// The locale the system speaks, as POSIX orders its variables.
std::string SystemLocale() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (const char* value = std::getenv(name); value && *value) {
            return value;
        }
    }
    return "";
}

// The player's settings: read from their file, the command line's language
// over them, the system's locale under them; each scene's texts in the
// language as it loads, and the settings of a round begun from a choice
// remembered for the title's one-tap start.
void SetUpSettings(platform::Engine& engine, const Options& options) {
    Settings& settings = Settings::Of(engine);
    settings.SetSystemLocale(SystemLocale());
    if (options.lang) {
        settings.SetLanguageOverride(*options.lang == "ja" ? Language::Japanese
                                                           : Language::English);
    }
    SettingsFile::Keep(engine);
    const bool remember = !options.replay;
    auto previous = engine.scenes.onSceneLoaded;
    engine.scenes.onSceneLoaded = [&engine, previous, remember](platform::Scene& scene) {
        if (previous) {
            previous(scene);
        }
        SettingsFile::Flush(engine);
        SceneTexts::Translate(engine);
        if (remember && scene.Name() == "Main" &&
            Storage::Contains(engine, GameSettings::kChainKey) &&
            Storage::Contains(engine, GameSettings::kBackNumKey)) {
            const GameSettings played = StoredSettings(engine);
            PlayerSettings next = Settings::Of(engine).Current();
            next.lastChain = played.chain;
            next.lastBackNum = played.backNum;
            Settings::Of(engine).Set(next);
        }
    };
}

void SetUpRounds(App& app, const Options& options, Rounds& rounds) {
    platform::Engine& engine = app.GetEngine();
    if (options.replay) {
        const std::optional<std::uint64_t> hash = RoundSceneHash(app.ScenesDir());
        rounds.replay = ReadReplay(*options.replay);
        if (!hash || *hash != rounds.replay->sceneHash) {
            throw AppError(2, "--replay " + *options.replay +
                                  ": the round was played on other scene data than " +
                                  app.ScenesDir() + "'s");
        }
        const protocol::RoundRecord& record = *rounds.replay;
        engine.scenes.beforeSceneWakes = [&engine, &record](platform::Scene& scene) {
            if (scene.Name() == "Main") {
                RoundReplayer::PrepareRound(engine, record);
            }
        };
        auto previous = engine.scenes.onSceneLoaded;
        engine.scenes.onSceneLoaded = [&engine, &app, &rounds, previous](platform::Scene& scene) {
            if (previous) {
                previous(scene);
            }
            if (scene.Name() != "Main" || rounds.replayer) {
                return;
            }
            if (TimeKeeper* keeper = engine.scenes.FindObjectOfType<TimeKeeper>()) {
                keeper->timeLimit = rounds.replay->timeLimit;
            }
            rounds.replayer = std::make_unique<RoundReplayer>(app.GetSimulation(), *rounds.replay);
            if (auto* controller = engine.scenes.FindObjectOfType<GameController>()) {
                rounds.replayEnd = controller->RoundEnded.Add([&app, &engine, &rounds] {
                    std::cout << "tileback: the replayed round scored "
                              << StoredInt(engine, GameSettings::kScoreKey, 0)
                              << "; its record claims " << rounds.replay->claimedScore << "\n";
                    app.Quit(0);
                });
            }
        };
        return;
    }
    // Every round played to its end goes into the history before the result
    // screen loads, so that screen already counts it.
    auto previousLoaded = engine.scenes.onSceneLoaded;
    engine.scenes.onSceneLoaded = [&engine, previousLoaded](platform::Scene& scene) {
        if (previousLoaded) {
            previousLoaded(scene);
        }
        if (scene.Name() != "Main") {
            return;
        }
        auto* controller = engine.scenes.FindObjectOfType<GameController>();
        auto* score = engine.scenes.FindObjectOfType<ScoreManager>();
        if (controller && score) {
            controller->RoundEnded.Add([&engine, score] { KeepInHistory(engine, *score); })
                .AddTo(controller->Object());
        }
    };
    rounds.recorder = std::make_unique<RoundRecorder>(app.GetSimulation(), TILEBACK_BUILD_ID);
    const std::string dataDir = protocol::DataDirectory::Resolve(options.dataDir);
    if (!dataDir.empty()) {
        rounds.archive = std::make_unique<RoundArchive>(dataDir);
    }
    rounds.recorder->SetOnFinished([&engine, &rounds](protocol::RoundRecord record) {
        KeepRound(engine, rounds.archive.get(), std::move(record), rounds.roundId);
    });
    // Each round plays from a seed of its own: the one the ranking server
    // handed out for it when its answer came in time, else the run's seed
    // for a first scene "Main", else one drawn from the game's source as the
    // round begins. The scene data's hash is taken once, as the first round begins.
    const std::uint64_t runSeed = options.seed;
    RoundRecorder* recorder = rounds.recorder.get();
    auto hash = std::make_shared<std::optional<std::uint64_t>>();
    const std::string scenesDir = app.ScenesDir();
    Rounds* state = &rounds;
    engine.scenes.beforeSceneWakes = [&engine, runSeed, recorder, hash, scenesDir,
                                      state](platform::Scene& scene) {
        if (scene.Name() != "Main") {
            return;
        }
        const std::optional<HandedRounds::Round> handed = HandedRounds::Take(engine);
        state->roundId = handed ? std::optional<std::string>(handed->roundId) : std::nullopt;
        const std::uint64_t seed = handed                            ? handed->seed
                                   : engine.clock.FrameCount() == 0 ? runSeed
                                                                    : engine.random.Bits();
        engine.trace.Write("roundSeed", {{"handedOut", handed.has_value()}});
        engine.random.Seed(seed);
        if (!*hash) {
            std::string why;
            *hash = RoundSceneHash(scenesDir, &why);
            if (!*hash) {
                // Without its scene data's hash a record could never be replayed.
                std::cerr << "tileback: rounds are not recorded: " << why << "\n";
                *hash = 0;
            }
        }
        if (**hash != 0) {
            recorder->Begin(seed, **hash);
        }
    };
}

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
    auto rounds = std::make_shared<Rounds>();
    hooks.beforeFirstScene = [options, autoplayer, rounds](App& app) {
        platform::Engine& engine = app.GetEngine();
        // The game's services hang off its engine. Without --data-dir the data
        // file's place is chosen at its first use (TILEBACK_DATA_DIR, else the
        // platform's), so a test may choose its engine's own first.
        if (options.dataDir) {
            LocalStorage::SetDataDirectory(engine, options.dataDir);
        } else if (const char* env = std::getenv(protocol::DataDirectory::kEnvironmentVariable);
                   env && !*env) {
            // Set but empty would quietly mean the player's own directory.
            throw AppError(2, std::string(protocol::DataDirectory::kEnvironmentVariable) +
                                  ": is set but empty");
        }
        SetUpSettings(engine, options);
        // The time of day, for the round history only.
        engine.services.Set<UtcClock>([] {
            return static_cast<std::int64_t>(
                std::chrono::duration_cast<std::chrono::seconds>(
                    std::chrono::system_clock::now().time_since_epoch())
                    .count());
        });
        std::string hostName;
        try {
            hostName = API::ChooseHostName(
                options.baseUrl, std::getenv("TILEBACK_BASE_URL"),
                API::LocalHostName(protocol::DataDirectory::Resolve(options.dataDir)));
        } catch (const std::invalid_argument& e) {
            throw AppError(2, e.what());
        }
        // The sounds: traced in every run, heard in a window (a headless run
        // opens no device, as it opens no display). A device that will not
        // open leaves the game silent, and says nothing.
        auto& sounds = engine.services.Set<platform::SoundService>(engine.trace);
        if (!app.GetOptions().headless) {
            sounds.SetOutput(platform::MixerOutput::Open(MakeGameSounds()));
        }
        {
            auto apply = [&sounds](const PlayerSettings& chosen) {
                sounds.SetVolume(chosen.volume);
                sounds.SetMuted(chosen.mute);
            };
            Settings& settings = Settings::Of(engine);
            apply(settings.Current());
            engine.services.Set<SoundFollowsSettings>().subscription =
                settings.Changes().Subscribe(apply);
        }
        Network& network = engine.services.Set<Network>();
        // Registrations and renames send the id kept in the engine's data file.
        network.api = API::Configure(engine, {&network.client, hostName,
                                              [&engine] {
                                                  auto info = LocalData::PlayerInfo(engine);
                                                  return info ? info->id : std::nullopt;
                                              },
                                              &engine.trace,
                                              // The handle of an identity this game
                                              // keeps, or is about to keep.
                                              [&engine](const std::string& id,
                                                        const std::string& handle) {
                                                  auto info = LocalData::PlayerInfo(engine);
                                                  if (!info || !info->id || *info->id == id) {
                                                      PlayerHandle::Remember(engine, id, handle);
                                                  }
                                              }});
        for (const auto& [key, value] : options.sets) {
            if (std::string complaint = CheckSetting(key, value); !complaint.empty()) {
                throw AppError(2, complaint);
            }
            Storage::Set(engine, key, value);
        }
        // What the last run could not send goes first, once the first scene
        // (and with it the object that keeps the series) is there.
        {
            auto previous = engine.scenes.onSceneLoaded;
            auto resumed = std::make_shared<bool>(false);
            const bool verify = options.verify;
            engine.scenes.onSceneLoaded = [&engine, previous, resumed,
                                           verify](platform::Scene& scene) {
                if (previous) {
                    previous(scene);
                }
                if (!*resumed && !verify) {
                    *resumed = true;
                    ScoreRegistrations::Resume(engine);
                }
            };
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
                [&app](platform::InputEvent e) { app.Push(std::move(e)); }, options.seed);
        }
        SetUpRounds(app, options, *rounds);
    };
    hooks.pollNetwork = [](App& app) {
        if (Network* network = app.GetEngine().services.Find<Network>()) {
            network->client.Poll();
        }
    };
    hooks.gatherInput = [rounds](App&) {
        if (rounds->replayer) {
            rounds->replayer->Feed(static_cast<std::uint32_t>(++rounds->replayStep));
        }
    };
    hooks.afterFrame = [autoplayer, rounds](App& app) {
        SettingsFile::Poll(app.GetEngine());
        if (*autoplayer && !app.Watching()) {
            (*autoplayer)->Feed(app.GetEngine());
        }
        LastRound* last = app.GetEngine().services.Find<LastRound>();
        if (last && last->watchAsked) {
            last->watchAsked = false;
            std::optional<protocol::RoundRecord> asked = std::move(last->asked);
            last->asked.reset();
            if (asked) {
                // A row's round from the server: played back only on the scene data it was made on.
                const std::optional<std::uint64_t> hash = RoundSceneHash(app.ScenesDir());
                if (hash && *hash == asked->sceneHash) {
                    app.Watch(*asked);
                } else {
                    app.GetEngine().trace.Write("watchRefused", {{"why", "other scene data"}});
                }
            } else if (last->record) {
                app.Watch(*last->record);
            }
        }
    };
    return hooks;
}

} // namespace tileback
