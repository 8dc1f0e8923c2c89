// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Disposable.h"
#include "platform/rx/Observer.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

namespace platform::rx::detail {

// The observer list behind Subject and Publish. It delivers each notification
// to the observers present when it arrives, in the order they joined, each one
// running its whole chain before the next. The list is never reshaped during a
// delivery: an observer that joins meanwhile is appended beyond the ones being
// served, one that leaves is only marked and skipped, and the marked entries
// are swept once the outermost delivery is over. An observer whose handler
// throws does not rob the others: the notification reaches every observer,
// then the first exception is rethrown to whoever pushed it.
template <class T> class Multicast final : public std::enable_shared_from_this<Multicast<T>> {
public:
    // Adds an observer and returns the handle that removes it; after the end it
    // delivers the completion or error at once and adds nothing.
    Disposable Add(Observer<T> observer) {
        if (terminated_) {
            if (error_) {
                observer.OnError(error_);
            } else {
                observer.OnCompleted();
            }
            return Disposable();
        }
        const std::uint64_t id = ++nextId_;
        entries_.push_back(Entry{id, std::move(observer), false});
        std::weak_ptr<Multicast> weak = this->weak_from_this();
        return Disposable([weak, id] {
            if (auto self = weak.lock()) {
                self->Remove(id);
            }
        });
    }

    // Delivers an item to the observers present now.
    void Next(const T& value) {
        if (terminated_) {
            return;
        }
        std::exception_ptr failure;
        {
            Delivery delivery(*this);
            const std::size_t count = entries_.size();
            for (std::size_t i = 0; i < count; ++i) {
                // Index each time: an observer that joins may move the storage.
                if (!entries_[i].removed) {
                    try {
                        entries_[i].observer.OnNext(value);
                    } catch (...) {
                        Keep(failure);
                    }
                }
            }
        }
        if (failure) {
            std::rethrow_exception(failure);
        }
    }
    // Ends every present observer with `error`; later ones get it at once.
    void Error(std::exception_ptr error) {
        if (terminated_) {
            return;
        }
        terminated_ = true;
        error_ = error;
        Finish([&error](const Observer<T>& observer) { observer.OnError(error); });
    }
    // Completes every present observer; later ones are completed at once.
    void Completed() {
        if (terminated_) {
            return;
        }
        terminated_ = true;
        Finish([](const Observer<T>& observer) { observer.OnCompleted(); });
    }

    // The owner lets go of `self` (this hub). During a delivery the hub stays
    // until the delivery is over, so an observer may destroy the hub's owner
    // mid-delivery without the owner taking a reference for every item.
    static void Release(std::shared_ptr<Multicast> self) {
        if (self && self->delivering_ > 0) {
            Multicast& hub = *self;
            hub.keepAlive_ = std::move(self);
        }
    }

    // True once completed or failed.
    bool IsTerminated() const { return terminated_; }
    // True while some observer still listens: one not removed and not stopped.
    // The first live observer answers, so this is quick while anyone listens.
    bool HasLiveObserver() const {
        for (const Entry& entry : entries_) {
            if (!entry.removed && !entry.observer.IsStopped()) {
                return true;
            }
        }
        return false;
    }
    // Number of observers still listening.
    std::size_t ObserverCount() const {
        std::size_t count = 0;
        for (const Entry& entry : entries_) {
            count += entry.removed ? 0 : 1;
        }
        return count;
    }

private:
    struct Entry {
        std::uint64_t id;
        Observer<T> observer;
        bool removed;
    };

    // Marks a delivery in progress; the outermost one sweeps removed entries when it ends.
    class Delivery {
    public:
        explicit Delivery(Multicast& owner) : owner_(owner) { ++owner_.delivering_; }
        Delivery(const Delivery&) = delete;
        Delivery& operator=(const Delivery&) = delete;
        ~Delivery() {
            if (--owner_.delivering_ == 0 && (owner_.needsSweep_ || owner_.keepAlive_)) {
                owner_.EndOfDeliveries();
            }
        }

    private:
        Multicast& owner_;
    };

    // The outermost delivery is over: the entries marked removed go, and a hub
    // released meanwhile by its owner goes too (its callers touch nothing of it
    // after). Out of line, as it is rare.
    [[gnu::noinline]] void EndOfDeliveries() {
        if (needsSweep_) {
            needsSweep_ = false;
            std::erase_if(entries_, [](const Entry& entry) { return entry.removed; });
        }
        if (keepAlive_) {
            std::shared_ptr<Multicast> last = std::move(keepAlive_);
        }
    }

    // Notes the first exception of a delivery, to be rethrown at its end.
    static void Keep(std::exception_ptr& failure) {
        if (!failure) {
            failure = std::current_exception();
        }
    }

    template <class Notify> void Finish(Notify notify) {
        std::exception_ptr failure;
        {
            Delivery delivery(*this);
            needsSweep_ = true;
            const std::size_t count = entries_.size();
            for (std::size_t i = 0; i < count; ++i) {
                if (!entries_[i].removed) {
                    Observer<T> observer = entries_[i].observer;
                    entries_[i].removed = true;
                    try {
                        notify(observer);
                    } catch (...) {
                        Keep(failure);
                    }
                }
            }
        }
        if (failure) {
            std::rethrow_exception(failure);
        }
    }

    void Remove(std::uint64_t id) {
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            if (entries_[i].id == id && !entries_[i].removed) {
                if (delivering_ > 0) {
                    entries_[i].removed = true;
                    needsSweep_ = true;
                } else {
                    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
                }
                return;
            }
        }
    }

    std::vector<Entry> entries_;
    std::shared_ptr<Multicast> keepAlive_; // a released hub's own reference, until its delivery ends
    std::exception_ptr error_;
    std::uint64_t nextId_ = 0;
    int delivering_ = 0;
    bool needsSweep_ = false; // some entries are marked removed and wait for the sweep
    bool terminated_ = false;
};

} // namespace platform::rx::detail
