// SPDX-License-Identifier: MIT
#include "replay/RoundRecorder.h"

#include "platform/scene/Engine.h"
#include "platform/sim/Simulation.h"
#include "platform/visual/Camera.h"
#include "play/GameController.h"
#include "play/TimeKeeper.h"
#include "rules/GameSettings.h"
#include "store/Storage.h"

#include <utility>

namespace tileback {

namespace {

using Record = protocol::RoundRecord;
using Kind = platform::InputEvent::Kind;

bool IsPointer(Kind kind) {
    return kind == Kind::PointerDown || kind == Kind::PointerMove || kind == Kind::PointerUp;
}

} // namespace

// Rounds each pointer's world position to the record's grid and back, so the game judges the same
// value that the record will hold. The hook keeps a reference to the simulation, but none to a
// recorder.
void JudgeOnRecordGrid(platform::Simulation& sim) {
    sim.SetRefineInput([&sim](platform::InputEvent& e) {
        if (!IsPointer(e.kind) || e.world) {
            return;
        }
        platform::Engine& engine = sim.GetEngine();
        // Without a main camera the event keeps no world position, and Observe() then leaves it
        // out of the record.
        if (platform::Camera* camera = platform::MainCamera(engine)) {
            const platform::Vec2 w = camera->ScreenToWorld(e.position, engine.screenSize);
            e.world = platform::Vec2{Record::FromGrid(Record::ToGrid(w.x)),
                                     Record::FromGrid(Record::ToGrid(w.y))};
        }
    });
}

// The hooks capture `this`, so the recorder has to stay at one address until the destructor clears
// them. Observe() depends on the world positions that JudgeOnRecordGrid() fills in.
RoundRecorder::RoundRecorder(platform::Simulation& sim, std::string buildId)
    : sim_(sim), buildId_(std::move(buildId)) {
    JudgeOnRecordGrid(sim_);
    sim_.SetInputObserver([this](std::uint64_t step, const std::vector<platform::InputEvent>& e) {
        Observe(step, e);
    });
    sim_.SetAfterStep([this] { AfterStep(); });
}

RoundRecorder::~RoundRecorder() {
    sim_.SetInputObserver(nullptr);
    sim_.SetAfterStep(nullptr);
}

void RoundRecorder::Begin(std::uint64_t seed, std::uint64_t sceneHash) {
    platform::Engine& engine = sim_.GetEngine();
    const GameSettings settings = StoredSettings(engine);
    record_ = Record{};
    record_.buildId = buildId_;
    record_.sceneHash = sceneHash;
    record_.seed = seed;
    record_.chain = static_cast<std::uint8_t>(settings.chain);
    record_.backNum = static_cast<std::uint8_t>(settings.backNum);
    record_.startTime = engine.clock.Time();
    record_.startFrame = static_cast<std::uint32_t>(engine.clock.FrameCount());
    record_.screenWidth = static_cast<std::uint16_t>(engine.screenSize.x);
    record_.screenHeight = static_cast<std::uint16_t>(engine.screenSize.y);
    // Steps are recorded relative to this one: if it is 1000, an event in step 1007 is written as
    // step 7.
    firstStep_ = sim_.Steps();
    focused_ = engine.input.Focused();
    recording_ = true;
    ended_ = false;
    // The listener belonged to the previous round's controller; once it is disposed, AfterStep()
    // looks for the new one.
    endListener_.Dispose();
    numbers_.clear();
    taken_.fill(false);
}

// Gives each finger the lowest free number and frees it on release: with 0 and 1 down, lifting 0
// lets the next finger take 0 while the other keeps 1. When all are taken, a further finger gets
// none, and its moves and release are skipped too.
std::optional<std::uint8_t> RoundRecorder::PointerNumber(const platform::InputEvent& e) {
    if (e.pointer == platform::Input::kMouse) {
        return Record::kMouse;
    }
    if (auto it = numbers_.find(e.pointer); it != numbers_.end()) {
        // Copied before the erase, which invalidates the iterator.
        const std::uint8_t n = it->second;
        if (e.kind == Kind::PointerUp) {
            numbers_.erase(it);
            taken_[n] = false;
        }
        return n;
    }
    if (e.kind != Kind::PointerDown) {
        // A finger that was down before the round began: the round never saw it.
        return std::nullopt;
    }
    for (std::uint8_t n = 0; n < Record::kMaxFingers; ++n) {
        if (!taken_[n]) {
            taken_[n] = true;
            numbers_[e.pointer] = n;
            return n;
        }
    }
    return std::nullopt;
}

void RoundRecorder::Observe(std::uint64_t step, const std::vector<platform::InputEvent>& events) {
    if (!recording_) {
        return;
    }
    const auto roundStep = static_cast<std::uint32_t>(step - firstStep_);
    for (const platform::InputEvent& e : events) {
        Record::Event r;
        r.step = roundStep;
        if (IsPointer(e.kind)) {
            if (!e.world) {
                continue;
            }
            // Called once per event, because it also assigns and frees numbers. A press held by
            // the UI takes a number as well, so its later moves and release are recorded under it.
            const std::optional<std::uint8_t> number = PointerNumber(e);
            if (!number) {
                continue;
            }
            r.pointer = *number;
            r.x = Record::ToGrid(e.world->x);
            r.y = Record::ToGrid(e.world->y);
            if (e.kind == Kind::PointerDown) {
                r.kind = sim_.Ui().Holds(e.pointer) ? Record::Event::Kind::PressTakenByUi
                                                     : Record::Event::Kind::Press;
            } else {
                r.kind = e.kind == Kind::PointerMove ? Record::Event::Kind::Move
                                                     : Record::Event::Kind::Release;
            }
        } else if (e.kind == Kind::FocusLost || e.kind == Kind::FocusGained) {
            // A change of the focus pauses or resumes the round; one to what
            // it already was changes nothing.
            const bool focused = e.kind == Kind::FocusGained;
            if (focused == focused_) {
                continue;
            }
            focused_ = focused;
            // Focus has no kind of its own: both directions are written as KeyDown and told apart
            // by the key.
            r.kind = Record::Event::Kind::KeyDown;
            r.key = focused ? Record::kFocusIn : Record::kFocusOut;
        } else if ((e.kind == Kind::KeyDown || e.kind == Kind::KeyUp) && e.text == "Escape") {
            r.kind = e.kind == Kind::KeyDown ? Record::Event::Kind::KeyDown
                                             : Record::Event::Kind::KeyUp;
            r.key = Record::kEscape;
        } else {
            continue;
        }
        record_.events.push_back(r);
    }
}

void RoundRecorder::AfterStep() {
    platform::Engine& engine = sim_.GetEngine();
    if (!recording_) {
        // Finish() runs inside the controller's RoundEnded event, so the listener is released
        // here, after the step, rather than while the event is still calling it.
        if (ended_) {
            endListener_.Dispose();
        }
        return;
    }
    // Tried after each step until a controller is found, since none may exist yet when Begin() is
    // called.
    if (endListener_.IsDisposed()) {
        if (GameController* controller = engine.scenes.FindObjectOfType<GameController>()) {
            // The record is finished as the round ends, before the scene it
            // leads to is built, so that scene already has it.
            endListener_ = controller->RoundEnded.Add([this, &engine] {
                ended_ = true;
                // Read before Finish(), which moves the record away. Without a TimeKeeper, the
                // record's own default limit stays.
                if (TimeKeeper* keeper = engine.scenes.FindObjectOfType<TimeKeeper>()) {
                    record_.timeLimit = keeper->timeLimit;
                }
                Finish();
            });
        }
    }
    const platform::Scene* scene = engine.scenes.Current();
    // Left before its end (the return button, the back key): no record.
    if (!scene || scene->Name() != "Main") {
        // Stops without calling Finish(), so nothing is handed over. A round that ended normally
        // has already cleared recording_ and returned above.
        recording_ = false;
        endListener_.Dispose();
    }
}

void RoundRecorder::Finish() {
    platform::Engine& engine = sim_.GetEngine();
    recording_ = false;
    // The step the round ended in counts, as it is under way.
    record_.steps = static_cast<std::uint32_t>(sim_.Steps() - firstStep_);
    record_.stepSeconds = engine.clock.DeltaTimeExact();
    // Taken from the stored score, so that has to be saved before RoundEnded fires; with nothing
    // stored, the claim is 0.
    record_.claimedScore = StoredInt(engine, GameSettings::kScoreKey, 0);
    // The record goes to one place only: with a callback set, TakeFinished() does not get it.
    // Without one, it waits in finished_ until taken or replaced by the next round's.
    if (onFinished_) {
        onFinished_(std::move(record_));
    } else {
        finished_ = std::move(record_);
    }
}

std::optional<protocol::RoundRecord> RoundRecorder::TakeFinished() {
    // A moved-from optional would still count as holding a value; the exchange empties it, so a
    // second call returns nothing.
    return std::exchange(finished_, std::nullopt);
}

} // namespace tileback
