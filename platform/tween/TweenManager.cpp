// SPDX-License-Identifier: MIT
#include "platform/tween/TweenManager.h"

#include <algorithm>
#include <cassert>
#include <optional>

namespace platform::tween {
namespace {

using detail::Channels;
using detail::PlayState;
using detail::PlayStatus;
using detail::SequenceRecord;
using detail::TweenRecord;

// Time within this much of the duration counts as reached, so that a duration
// made of whole frames ends on its last frame despite float rounding in dt.
constexpr double ReachTolerance = 1e-6;

// Calls the setter with as many channels as its type takes. An empty setter is skipped, because
// calling an empty std::function throws; the tween still runs and completes.
void Apply(TweenRecord& record, const Channels& v) {
    switch (record.setter.index()) {
    case 0:
        if (auto& set = std::get<0>(record.setter)) {
            set(v[0]);
        }
        return;
    case 1:
        if (auto& set = std::get<1>(record.setter)) {
            set(platform::Vec3{v[0], v[1], v[2]});
        }
        return;
    case 2:
        if (auto& set = std::get<2>(record.setter)) {
            set(platform::Color{v[0], v[1], v[2], v[3]});
        }
        return;
    default:
        return;
    }
}

// Gives nothing when the record has no getter, as with tweens made by FromTo; BeginTurn then keeps
// the stored start value.
std::optional<Channels> Read(TweenRecord& record) {
    switch (record.getter.index()) {
    case 1:
        if (auto& get = std::get<1>(record.getter)) {
            return detail::Pack(get());
        }
        break;
    case 2:
        if (auto& get = std::get<2>(record.getter)) {
            return detail::Pack(get());
        }
        break;
    case 3:
        if (auto& get = std::get<3>(record.getter)) {
            return detail::Pack(get());
        }
        break;
    default:
        break;
    }
    return std::nullopt;
}

} // namespace

TweenManager::~TweenManager() {
    auto release = [](auto& records) {
        for (auto& record : records) {
            // A record that completed but was not yet erased keeps its Complete state, so its
            // handles go on reporting it.
            if (record.status->state == PlayState::Playing) {
                record.status->state = PlayState::Killed;
            }
            // Handles may outlive the manager, and Record checks this pointer before following it.
            record.status->manager = nullptr;
        }
    };
    release(tweens_);
    release(pendingTweens_);
    release(sequences_);
    release(pendingSequences_);
}

Tween TweenManager::Add(TweenRecord record) {
    auto status = std::make_shared<PlayStatus>();
    status->manager = this;
    // The flag and the list chosen below must agree, because RecordOf uses the flag to decide
    // which list the slot indexes.
    status->pending = updating_;
    auto& list = updating_ ? pendingTweens_ : tweens_;
    status->slot = static_cast<std::uint32_t>(list.size());
    record.status = status;
    list.push_back(std::move(record));
    ++activeCount_;
    return Tween(std::move(status));
}

tween::Sequence TweenManager::Sequence() {
    auto status = std::make_shared<PlayStatus>();
    status->manager = this;
    status->pending = updating_;
    auto& list = updating_ ? pendingSequences_ : sequences_;
    status->slot = static_cast<std::uint32_t>(list.size());
    SequenceRecord record;
    record.status = status;
    list.push_back(std::move(record));
    ++activeCount_;
    return tween::Sequence(std::move(status));
}

TweenRecord& TweenManager::RecordOf(const PlayStatus& status) {
    return status.pending ? pendingTweens_[status.slot] : tweens_[status.slot];
}

SequenceRecord& TweenManager::SequenceOf(const PlayStatus& status) {
    return status.pending ? pendingSequences_[status.slot] : sequences_[status.slot];
}

void TweenManager::Update(float dt) {
    assert(!updating_ && "TweenManager::Update must not be called from inside itself");
    // While updating, new records go to the pending lists, so the lists being
    // walked never reallocate under a running setter or action.
    updating_ = true;
    const std::size_t tweenCount = tweens_.size();
    for (std::size_t i = 0; i < tweenCount; ++i) {
        TweenRecord& record = tweens_[i];
        // Owned tweens are left to AdvanceSequence; stepping them here too would play them before
        // their turn.
        if (record.live && !record.owned) {
            double leftover = 0.0;
            Step(record, dt, leftover);
        }
    }
    const std::size_t sequenceCount = sequences_.size();
    for (std::size_t i = 0; i < sequenceCount; ++i) {
        if (sequences_[i].live) {
            AdvanceSequence(i, dt);
        }
    }
    updating_ = false;
    // Must come after both loops, since it moves records and changes slots that they rely on.
    Settle();
}

// Advances one tween and returns true only if it completed in this call, with the unused time in
// `leftover`. With a duration of 0.5, 0.4 elapsed and a dt of 0.25, the elapsed time is 0.65 and
// 0.15 is left over.
bool TweenManager::Step(TweenRecord& record, double dt, double& leftover) {
    record.fresh = false;
    record.elapsed += dt;
    if (record.elapsed + ReachTolerance >= static_cast<double>(record.duration)) {
        // What is left within the tolerance is rounding, not time to hand on.
        leftover = record.elapsed - static_cast<double>(record.duration);
        if (leftover < ReachTolerance) {
            leftover = 0.0;
        }
        Apply(record, record.to);
        if (!record.live) {
            return false; // killed by its own setter
        }
        // Ending comes before the action, so inside the action the handle already reads complete
        // and a kill no longer affects this tween.
        End(record, PlayState::Complete);
        // The action is moved out of the record first, so it can run only once.
        if (auto action = std::exchange(record.onComplete, nullptr)) {
            action();
        }
        return true;
    }
    // With a dt of 0 or more, a zero duration has already completed above, so it never gets to
    // this division.
    const float k = Evaluate(
        record.ease, static_cast<float>(record.elapsed / static_cast<double>(record.duration)));
    Channels value;
    for (std::size_t c = 0; c < value.size(); ++c) {
        // The factor is not clamped: going from 0 to 10, a factor of 1.1 gives 11, which is how
        // the Back eases overshoot.
        value[c] = record.from[c] + (record.to[c] - record.from[c]) * k;
    }
    Apply(record, value);
    return false;
}

// Reads the start again when a step's turn comes, since earlier steps may have changed the value
// after To first read it.
void TweenManager::BeginTurn(TweenRecord& record) {
    if (auto start = Read(record)) {
        record.from = *start;
    }
}

// Plays as many steps as fit into `dt`. If the current step needs only 0.04 of 0.1 seconds, the
// next one starts with 0.06. The loop goes round again even with no time left, so the sequence
// completes in the same Update as its last step; an empty sequence completes the first time it is
// advanced.
void TweenManager::AdvanceSequence(std::size_t index, double dt) {
    double remaining = dt;
    for (;;) {
        // Appending during a step may grow `steps`, so nothing is held across calls.
        SequenceRecord& sequence = sequences_[index];
        if (!sequence.live) {
            return;
        }
        if (sequence.current >= sequence.steps.size()) {
            // Once ended, the sequence takes no more steps, so an Append from its own completion
            // action does nothing.
            End(sequence, PlayState::Complete);
            if (auto action = std::exchange(sequence.onComplete, nullptr)) {
                action();
            }
            return;
        }
        std::shared_ptr<PlayStatus> step = sequence.steps[sequence.current];
        if (step->state != PlayState::Playing) {
            // A step that ended on its own account; the sequence plays on.
            ++sequence.current;
            sequence.turnStarted = false;
            continue;
        }
        if (step->pending) {
            return; // appended during this Update: it begins in the next one
        }
        TweenRecord& record = tweens_[step->slot];
        // Makes the start value be read once per step, not once per frame.
        if (!sequence.turnStarted) {
            sequence.turnStarted = true;
            BeginTurn(record);
            // The getter is outside code and may have killed the tween or the sequence.
            if (!record.live || !sequences_[index].live) {
                return;
            }
        }
        double leftover = 0.0;
        // Stops if the step is still playing or was killed, or if its completion action killed the
        // sequence.
        if (!Step(record, remaining, leftover) || !sequences_[index].live) {
            return;
        }
        SequenceRecord& after = sequences_[index];
        ++after.current;
        after.turnStarted = false;
        remaining = leftover;
    }
}

void TweenManager::Relink(const void*& link, const void* target) {
    // The old target is released first, so linking again to the same target leaves its count
    // unchanged.
    Unlink(link);
    link = target;
    if (target) {
        ++linked_[target];
    }
}

void TweenManager::Unlink(const void* link) {
    if (!link) {
        return;
    }
    // The entry goes when its count reaches 0, so the mere presence of a target in the map means
    // that some playing record is linked to it.
    if (auto it = linked_.find(link); it != linked_.end() && --it->second == 0) {
        linked_.erase(it);
    }
}

// Shared by completion and killing. Call it once per record and only while the record is live,
// since a second call would lower activeCount_ again.
void TweenManager::End(TweenRecord& record, PlayState state) {
    Unlink(record.link);
    record.link = nullptr;
    record.live = false;
    record.status->state = state;
    --activeCount_;
    dirty_ = true;
}

void TweenManager::End(SequenceRecord& sequence, PlayState state) {
    Unlink(sequence.link);
    sequence.link = nullptr;
    sequence.live = false;
    sequence.status->state = state;
    --activeCount_;
    dirty_ = true;
}

void TweenManager::Kill(TweenRecord& record) {
    if (!record.live) {
        return;
    }
    End(record, PlayState::Killed);
    // Completion actions leave the record before they run, so none is destroyed here while
    // running. The setter stays in place until Settle, because this kill may come from inside it.
    record.onComplete = nullptr;
    // The steps after this one, and the sequence's action, count on it having
    // run, so a killed step stops its whole sequence.
    if (record.sequence && record.sequence->state == PlayState::Playing &&
        record.sequence->manager == this) {
        // The step is already marked killed, so the sequence's loop over its steps passes it by.
        Kill(SequenceOf(*record.sequence));
    }
}

void TweenManager::Kill(SequenceRecord& sequence) {
    if (!sequence.live) {
        return;
    }
    End(sequence, PlayState::Killed);
    sequence.onComplete = nullptr;
    for (const auto& step : sequence.steps) {
        // Skips steps that have already completed, which keep that state, and the step whose kill
        // led here.
        if (step->state == PlayState::Playing) {
            TweenRecord& record = RecordOf(*step);
            // Calls End and not Kill, which would look up the sequence again for each step.
            End(record, PlayState::Killed);
            record.onComplete = nullptr;
        }
    }
}

template <class Match> void TweenManager::KillWhere(Match match) {
    // Killing only marks records, so the lists keep their size and order.
    for (auto* list : {&tweens_, &pendingTweens_}) {
        for (TweenRecord& record : *list) {
            // Checked for each record in turn, because killing a step may already have ended
            // records further on.
            if (record.live && match(record.id, record.link)) {
                Kill(record);
            }
        }
    }
    for (auto* list : {&sequences_, &pendingSequences_}) {
        for (SequenceRecord& sequence : *list) {
            if (sequence.live && match(sequence.id, sequence.link)) {
                Kill(sequence);
            }
        }
    }
}

void TweenManager::KillById(const void* id) {
    if (id) {
        KillWhere([id](const void* recordId, const void*) { return recordId == id; });
    }
}

void TweenManager::KillLinked(const void* target) {
    // Most targets have no tweens, and the lookup spares them the scan of all four lists.
    if (target && linked_.contains(target)) {
        KillWhere([target](const void*, const void* link) { return link == target; });
    }
}

namespace {

// Drops the ended records of `list` once they are at least as many as the
// playing ones, and numbers the rest anew. Until then they stay where they
// are, passed over by every walk: each tween that ends then costs no move of
// every record after it, only its share of an occasional compaction.
template <class Record> void Compact(std::vector<Record>& list) {
    const auto ended = static_cast<std::size_t>(
        std::count_if(list.begin(), list.end(), [](const Record& r) { return !r.live; }));
    if (ended == 0 || ended * 2 < list.size()) {
        return;
    }
    std::erase_if(list, [](const Record& r) { return !r.live; });
    for (std::size_t i = 0; i < list.size(); ++i) {
        list[i].status->slot = static_cast<std::uint32_t>(i);
    }
}

} // namespace

void TweenManager::Settle() {
    if (dirty_) {
        dirty_ = false;
        Compact(tweens_);
        Compact(sequences_);
        std::erase_if(pendingTweens_, [](const TweenRecord& r) { return !r.live; });
        std::erase_if(pendingSequences_, [](const SequenceRecord& s) { return !s.live; });
    }
    for (TweenRecord& record : pendingTweens_) {
        record.status->pending = false;
        record.status->slot = static_cast<std::uint32_t>(tweens_.size());
        tweens_.push_back(std::move(record));
    }
    pendingTweens_.clear();
    for (SequenceRecord& sequence : pendingSequences_) {
        sequence.status->pending = false;
        sequence.status->slot = static_cast<std::uint32_t>(sequences_.size());
        sequences_.push_back(std::move(sequence));
    }
    pendingSequences_.clear();
}

} // namespace platform::tween
