// SPDX-License-Identifier: MIT
#include "replay/RoundReplay.h"

#include "platform/scene/Engine.h"
#include "platform/sim/Simulation.h"
#include "platform/visual/Camera.h"
#include "play/GameController.h"
#include "play/PlayComponents.h"
#include "play/TimeKeeper.h"
#include "replay/RoundScenes.h"
#include "rules/GameSettings.h"
#include "store/Storage.h"

#include <optional>
#include <sstream>

namespace tileback {

namespace {

using Record = protocol::RoundRecord;

// Replays a recorded round without drawing it and compares the score it reaches with the score the
// record claims. VerifyRound decodes the bytes and checks the scene hash and the settings before
// anything is simulated. Replay then builds a fresh Simulation, lets PrepareRound set the store,
// clock and seed, loads scene "Main", and has a RoundReplayer queue the recorded events as each
// step gathers its input. The loop stops after the step in which the GameController reports the
// round's end, and the score is read back from the store. Seed, clock, step length and time limit
// all come from the record.
std::string Hex(std::uint64_t v) {
    std::ostringstream out;
    out << std::hex << v;
    return out.str();
}

} // namespace

// Feed uses this one mapping both for the takenByUi_ key and for the pointer id it pushes, so the
// blocking lookup finds the press it belongs to. Finger numbers pass through unchanged: 2 is
// replayed as id 2.
std::int64_t ReplayPointerId(std::uint8_t number) {
    return number == Record::kMouse ? platform::Input::kMouse : std::int64_t{number};
}

// Keeps references to both arguments, so the record must outlive the replayer as well.
RoundReplayer::RoundReplayer(platform::Simulation& sim, const protocol::RoundRecord& record)
    : sim_(sim), record_(record) {
    // The callback reads takenByUi_ at the time it is asked, so a press fed later changes the
    // answer. A pointer with no press fed yet is not blocked.
    sim_.Pointers().SetBlocked([this](const platform::Input::Pointer& p) {
        const auto it = takenByUi_.find(p.id);
        return it != takenByUi_.end() && it->second;
    });
}

// The installed callback captures this, so it has to be removed before takenByUi_ is gone.
RoundReplayer::~RoundReplayer() {
    sim_.Pointers().SetBlocked(nullptr);
}

// Seeding here starts the round's random draws from the recorded seed, whatever was drawn since
// the engine was made.
void RoundReplayer::PrepareRound(platform::Engine& engine, const protocol::RoundRecord& record) {
    Storage::Set(engine, GameSettings::kChainKey, std::to_string(record.chain));
    Storage::Set(engine, GameSettings::kBackNumKey, std::to_string(record.backNum));
    engine.clock.Set(record.startTime, record.startFrame);
    engine.random.Seed(record.seed);
}

void RoundReplayer::Feed(std::uint32_t step) {
    platform::Engine& engine = sim_.GetEngine();
    // Looked for only in the steps that have events (a search of the scene).
    std::optional<platform::Camera*> found;
    // Relies on the events being in step order, as next_ only moves forward and the loop stops at
    // the first later event. With events at steps 3, 3 and 7, Feed(3) queues two and leaves next_
    // at 2, and Feed(4) queues none.
    while (next_ < record_.events.size() && record_.events[next_].step <= step) {
        const Record::Event& r = record_.events[next_++];
        platform::InputEvent e;
        using K = Record::Event::Kind;
        switch (r.kind) {
        case K::Press:
        case K::PressTakenByUi:
            e.kind = platform::InputEvent::Kind::PointerDown;
            // Stored before the event is pushed, so the answer is there when the press is handled.
            // It stays in place through the moves and the release, until the same pointer's next
            // press overwrites it.
            takenByUi_[ReplayPointerId(r.pointer)] = r.kind == K::PressTakenByUi;
            break;
        case K::Move:
            e.kind = platform::InputEvent::Kind::PointerMove;
            break;
        case K::Release:
            e.kind = platform::InputEvent::Kind::PointerUp;
            break;
        case K::KeyDown:
        case K::KeyUp:
            // Focus changes are stored as key events with reserved key values, so they must be
            // sorted out before the rest is replayed as Escape. They carry no pointer or position
            // and skip the code below.
            if (r.key == Record::kFocusOut || r.key == Record::kFocusIn) {
                e.kind = r.key == Record::kFocusOut ? platform::InputEvent::Kind::FocusLost
                                                    : platform::InputEvent::Kind::FocusGained;
                sim_.Push(std::move(e));
                continue;
            }
            e.kind = r.kind == K::KeyDown ? platform::InputEvent::Kind::KeyDown
                                          : platform::InputEvent::Kind::KeyUp;
            e.text = "Escape";
            sim_.Push(std::move(e));
            continue;
        }
        e.pointer = ReplayPointerId(r.pointer);
        const platform::Vec2 world{Record::FromGrid(r.x), Record::FromGrid(r.y)};
        e.world = world;
        // An empty optional means the camera has not been looked for, while a held null means
        // there is none, so a step searches the scene at most once. Without a camera the event
        // keeps its world point and its position is left unset.
        if (!found) {
            found = platform::MainCamera(engine);
        }
        if (platform::Camera* camera = *found) {
            e.position = camera->WorldToScreen({world.x, world.y, 0.0f}, engine.screenSize);
        }
        sim_.Push(std::move(e));
    }
}

namespace {

// Replays on the scene data of `scenesDir`, taken from `files` when given.
std::optional<int> Replay(const protocol::RoundRecord& record, const std::string& scenesDir,
                          const std::shared_ptr<const platform::SceneFiles>& files,
                          const ReplayWatcher& watch) {
    // Raising each side to at least 1 keeps a record with a zero width or height from giving an
    // empty screen.
    platform::Simulation sim(record.seed, scenesDir,
                             {static_cast<float>(std::max<int>(record.screenWidth, 1)),
                              static_cast<float>(std::max<int>(record.screenHeight, 1))});
    platform::Engine& engine = sim.GetEngine();
    engine.loader.UseFiles(files);
    // Replayed for its score: drawn nowhere, traced nowhere.
    engine.unseen = !engine.trace.Enabled();
    RegisterRoundComponents(engine.registry);
    // Runs before the load so that the scene is built with the recorded settings, clock and seed
    // already in place.
    RoundReplayer::PrepareRound(engine, record);
    engine.scenes.LoadSceneNow("Main");
    if (TimeKeeper* keeper = engine.scenes.FindObjectOfType<TimeKeeper>()) {
        // Replaces the limit the scene was built with, before the first step runs.
        keeper->timeLimit = record.timeLimit;
    }
    // Scenes the round leads to are not part of it (nor of this program):
    // nothing is read or built for them.
    engine.scenes.admitLoad = [](const std::string&) { return false; };
    // Declared after sim and so destroyed before it, which the replayer's destructor needs.
    RoundReplayer replayer(sim, record);
    bool ended = false;
    platform::Disposable listen;
    // Without a controller nothing can set ended, so the replay runs through its steps and returns
    // nothing.
    if (auto* controller = engine.scenes.FindObjectOfType<GameController>()) {
        listen = controller->RoundEnded.Add([&ended] { ended = true; });
    }
    // The flag is tested between steps, so the step that ends the round is completed and shown to
    // the watcher. A record of 0 steps runs none and yields nothing.
    for (std::uint32_t step = 1; step <= record.steps && !ended; ++step) {
        platform::Simulation::StepHooks hooks;
        hooks.gatherInput = [&] { replayer.Feed(step); };
        sim.Step(record.stepSeconds, hooks);
        if (watch) {
            watch(engine, step);
        }
    }
    if (!ended) {
        return std::nullopt;
    }
    return StoredInt(engine, GameSettings::kScoreKey, 0);
}

} // namespace

std::optional<int> ReplayScore(const protocol::RoundRecord& record, const std::string& scenesDir,
                               const ReplayWatcher& watch) {
    return Replay(record, scenesDir, nullptr, watch);
}

std::optional<int> ReplayScore(const protocol::RoundRecord& record, const RoundScenes& scenes,
                               const ReplayWatcher& watch) {
    return Replay(record, scenes.Dir(), scenes.Files(), watch);
}

RoundVerdict VerifyRound(std::string_view bytes, const std::string& scenesDir) {
    RoundVerdict verdict;
    std::string why;
    const std::shared_ptr<const RoundScenes> scenes = RoundScenes::Read(scenesDir, &why);
    if (!scenes) {
        // A record that cannot be read says so first, as it always has.
        protocol::RoundRecordRead read = Record::Decode(bytes);
        verdict.error = read.record ? why : read.error;
        return verdict;
    }
    return VerifyRound(bytes, *scenes);
}

// The verdict starts as Malformed, so each early return only has to fill in the error. The cheap
// checks come first, and the replay runs only for a record that passes them.
RoundVerdict VerifyRound(std::string_view bytes, const RoundScenes& scenes) {
    RoundVerdict verdict;
    protocol::RoundRecordRead read = Record::Decode(bytes);
    if (!read.record) {
        verdict.error = read.error;
        return verdict;
    }
    const Record& record = *read.record;
    const std::uint64_t hash = scenes.Hash();
    if (hash != record.sceneHash) {
        verdict.error = "made on scene data " + Hex(record.sceneHash) +
                        ", which is not the installed scene data " + Hex(hash);
        return verdict;
    }
    // Tests the playable ranges, which are wider than the menu's: 3-1 is replayed although the
    // menu does not offer it, while 2-1 is turned down.
    if (!GameSettings::kPlayableChain.Contains(record.chain) ||
        !GameSettings::kPlayableBackNum.Contains(record.backNum)) {
        verdict.error = "settings " + std::to_string(record.chain) + "-" +
                        std::to_string(record.backNum) + " no game is played with";
        return verdict;
    }
    const std::optional<int> score = ReplayScore(record, scenes);
    if (!score) {
        verdict.error = "its round does not end within its " + std::to_string(record.steps) +
                        " steps";
        return verdict;
    }
    verdict.score = *score;
    verdict.kind = *score == record.claimedScore ? RoundVerdict::Kind::Matches
                                                 : RoundVerdict::Kind::Differs;
    return verdict;
}

} // namespace tileback
