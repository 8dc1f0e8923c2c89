// SPDX-License-Identifier: MIT
#pragma once

#include "platform/tween/Sequence.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenRecord.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform::tween {

// Owns and advances every tween and sequence of the game. The Engine owns one and
// calls Update(deltaTime) once a frame in the tween phase, after the
// components' Update; completion actions run inside that call. Tweens and
// sequences made outside Update (in a component's Update, a routine, a timer)
// first advance in the next Update, so in the same frame's tween phase; those
// made during Update (in a completion action or a setter) first advance in the
// next frame's. Standalone tweens step in creation order, then sequences.
// Time is the frame's deltaTime only. Single-threaded. Whatever a setter or
// action touches must outlive its tween, or the tween must be killed first
// (KillLinked does this when the scene destroys an object).
class TweenManager {
public:
    TweenManager() = default;
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;
    // Ends every tween and sequence as killed; handles then read inactive.
    ~TweenManager();

    // Makes a tween from the value `getter` reads to `end` over `duration`
    // seconds; a standalone tween reads its start now, a sequence step when its
    // turn comes.
    template <TweenValue V>
    Tween To(std::type_identity_t<std::function<V()>> getter,
             std::type_identity_t<std::function<void(V)>> setter, V end, float duration);

    // Makes a tween from `from` to `to` over `duration` seconds and sets `from` at once.
    template <TweenValue V>
    Tween FromTo(std::type_identity_t<std::function<void(V)>> setter, V from, V to, float duration);

    // Makes an empty sequence to append tweens to.
    tween::Sequence Sequence();

    // Advances every tween and sequence by `dt` seconds and runs the completion
    // actions that are due; must not be called from inside itself.
    void Update(float dt);

    // Stops every tween and sequence tagged `id` where it stands, without its
    // completion action; a null id stops nothing. Killing a sequence's step
    // stops the whole sequence. Safe from a setter or action during Update.
    void KillById(const void* id);
    // Stops every tween and sequence linked to `target` as KillById does.
    void KillLinked(const void* target);

    // Counts the tweens and sequences still playing, a sequence's pending steps included.
    std::size_t ActiveCount() const { return activeCount_; }

private:
    friend class Tween;
    friend class tween::Sequence;

    Tween Add(detail::TweenRecord record);
    detail::TweenRecord& RecordOf(const detail::PlayStatus& status);
    detail::SequenceRecord& SequenceOf(const detail::PlayStatus& status);
    bool Step(detail::TweenRecord& record, double dt, double& leftover);
    void AdvanceSequence(std::size_t index, double dt);
    void BeginTurn(detail::TweenRecord& record);
    void End(detail::TweenRecord& record, detail::PlayState state);
    void End(detail::SequenceRecord& sequence, detail::PlayState state);
    void Kill(detail::TweenRecord& record);
    void Kill(detail::SequenceRecord& sequence);
    template <class Match> void KillWhere(Match match);
    void Settle();
    // Points a record's link at `target`, keeping linked_ counted.
    void Relink(const void*& link, const void* target);
    void Unlink(const void* link);

    std::vector<detail::TweenRecord> tweens_;
    std::vector<detail::TweenRecord> pendingTweens_;
    std::vector<detail::SequenceRecord> sequences_;
    std::vector<detail::SequenceRecord> pendingSequences_;
    std::size_t activeCount_ = 0;
    bool updating_ = false;
    // Some record ended since the lists were last compacted.
    bool dirty_ = false;
    // How many playing records each link target has, so destroying an
    // object without tweens (most of them) costs no scan of every tween.
    std::unordered_map<const void*, std::size_t> linked_;
};

template <TweenValue V>
Tween TweenManager::To(std::type_identity_t<std::function<V()>> getter,
                       std::type_identity_t<std::function<void(V)>> setter, V end, float duration) {
    detail::TweenRecord record;
    record.duration = duration > 0.0f ? duration : 0.0f;
    record.from = detail::Pack(getter ? getter() : end);
    record.to = detail::Pack(end);
    record.setter.emplace<std::function<void(V)>>(std::move(setter));
    if (getter) {
        record.getter.emplace<std::function<V()>>(std::move(getter));
    }
    return Add(std::move(record));
}

template <TweenValue V>
Tween TweenManager::FromTo(std::type_identity_t<std::function<void(V)>> setter, V from, V to,
                           float duration) {
    if (setter) {
        setter(from);
    }
    detail::TweenRecord record;
    record.duration = duration > 0.0f ? duration : 0.0f;
    record.from = detail::Pack(from);
    record.to = detail::Pack(to);
    record.setter.emplace<std::function<void(V)>>(std::move(setter));
    return Add(std::move(record));
}

} // namespace platform::tween
