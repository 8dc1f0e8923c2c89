// SPDX-License-Identifier: MIT
#include "platform/core/Event.h"

#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

namespace platform {

// The listener list. It is never reshaped during a raise: a listener added
// meanwhile is appended beyond the ones being called, one removed is only
// emptied, and the emptied entries are swept once the outermost raise is over.
struct Event::State {
    struct Entry {
        std::uint64_t id;
        // Shared with a raise that is calling it, so a listener may remove itself.
        std::shared_ptr<const Listener> listener; // empty once removed
    };

    std::vector<Entry> entries; // in the order added, so ids ascend
    std::uint64_t nextId = 0;
    std::size_t removed = 0; // emptied entries waiting for the sweep
    int raising = 0;

    // Calls the present listeners up to id `last`, in order.
    void Raise(std::uint64_t last) {
        std::exception_ptr failure;
        ++raising;
        for (std::size_t i = 0; i < entries.size() && entries[i].id <= last; ++i) {
            if (std::shared_ptr<const Listener> listener = entries[i].listener) {
                try {
                    (*listener)();
                } catch (...) {
                    if (!failure) {
                        failure = std::current_exception();
                    }
                }
            }
        }
        if (--raising == 0 && removed > 0) {
            std::erase_if(entries, [](const Entry& entry) { return !entry.listener; });
            removed = 0;
        }
        if (failure) {
            std::rethrow_exception(failure);
        }
    }

    void Remove(std::uint64_t id) {
        auto it = std::lower_bound(
            entries.begin(), entries.end(), id,
            [](const Entry& entry, std::uint64_t value) { return entry.id < value; });
        if (it == entries.end() || it->id != id || !it->listener) {
            return;
        }
        if (raising > 0) {
            it->listener.reset();
            ++removed;
        } else {
            entries.erase(it);
        }
    }
};

Event::Event() : state_(std::make_shared<State>()) {}

Event::~Event() = default;

Disposable Event::Add(Listener listener) {
    const std::uint64_t id = ++state_->nextId;
    state_->entries.push_back({id, std::make_shared<const Listener>(std::move(listener))});
    return Disposable([weak = std::weak_ptr<State>(state_), id] {
        if (std::shared_ptr<State> state = weak.lock()) {
            state->Remove(id);
        }
    });
}

void Event::Raise() const {
    std::shared_ptr<State> state = state_;
    state->Raise(state->nextId);
}

Event::Snapshot Event::TakeSnapshot() const {
    return Snapshot(state_, state_->nextId);
}

std::size_t Event::Count() const {
    return state_->entries.size() - state_->removed;
}

void Event::Snapshot::Raise() const {
    if (std::shared_ptr<State> state = state_.lock()) {
        state->Raise(last_);
    }
}

} // namespace platform
