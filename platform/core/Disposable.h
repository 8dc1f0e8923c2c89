// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/EndSignal.h"

#include <cassert>
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace platform {

// A move-only handle on something that can be stopped: a subscription, a
// timer, a routine. Disposing runs the release action once; later disposals do
// nothing. The handle disposes when it is destroyed, so keep it, or hand it to
// an owner's lifetime with AddTo.
class [[nodiscard]] Disposable {
public:
    Disposable() = default;
    explicit Disposable(std::function<void()> release) : release_(std::move(release)) {}
    // A handle on work that can end by itself: once `ended` is notified, the
    // CompositeDisposable holding the handle drops it. Its release action runs
    // then too, so it must be harmless after the end.
    Disposable(std::function<void()> release, std::shared_ptr<EndSignal> ended)
        : release_(std::move(release)), ended_(std::move(ended)) {}
    Disposable(Disposable&& other) noexcept
        : release_(std::exchange(other.release_, nullptr)), ended_(std::move(other.ended_)) {}
    Disposable& operator=(Disposable&& other) noexcept {
        if (this != &other) {
            Dispose();
            release_ = std::exchange(other.release_, nullptr);
            ended_ = std::move(other.ended_);
        }
        return *this;
    }
    Disposable(const Disposable&) = delete;
    Disposable& operator=(const Disposable&) = delete;
    ~Disposable() { Dispose(); }

    // Runs the release action if it has not run yet.
    void Dispose() {
        // Kept to the end of the call: the signal may share ownership of what the release stops.
        std::shared_ptr<EndSignal> ended = std::move(ended_);
        if (auto release = std::exchange(release_, nullptr)) {
            release();
        }
    }
    // True once disposed, or for an empty handle.
    bool IsDisposed() const { return !release_; }

    // Hands the handle to `owner`'s lifetime (any type with Lifetime() returning
    // a CompositeDisposable&): it is disposed when the owner ends, or dropped
    // earlier if what it stops ends by itself.
    template <class Owner> void AddTo(Owner& owner) { owner.Lifetime().Add(std::move(*this)); }

private:
    friend class CompositeDisposable;

    std::function<void()> release_;
    std::shared_ptr<EndSignal> ended_;
};

// A set of disposables ended together: the lifetime of a game object, or the
// upstream subscriptions of a stream step. Adding to a disposed set disposes
// the newcomer at once, so nothing outlives its owner. A member whose work ends
// by itself (its EndSignal is notified) leaves the set then, in constant
// amortised time, so an owner that keeps starting short-lived work holds only
// the work still running.
class CompositeDisposable {
public:
    CompositeDisposable() = default;
    CompositeDisposable(const CompositeDisposable&) = delete;
    CompositeDisposable& operator=(const CompositeDisposable&) = delete;
    ~CompositeDisposable() { Dispose(); }

    // Adds a member; one that is empty or has already ended is disposed instead.
    void Add(Disposable d) {
        if (d.IsDisposed()) {
            return;
        }
        if (disposed_ || (d.ended_ && d.ended_->Ended())) {
            d.Dispose();
            return;
        }
        if (d.ended_) {
            d.ended_->owner_ = this;
            d.ended_->slot_ = items_.size();
        }
        items_.push_back(std::move(d));
    }

    // Disposes every member, newest first; members added meanwhile are disposed at once.
    void Dispose() {
        disposed_ = true;
        while (!items_.empty()) {
            Disposable last = std::move(items_.back());
            items_.pop_back();
            if (last.IsDisposed()) {
                --holes_; // the place of a member that ended earlier
                continue;
            }
            Detach(last);
            last.Dispose();
        }
        holes_ = 0;
    }
    bool IsDisposed() const { return disposed_; }
    // Number of members not yet ended.
    std::size_t Size() const { return items_.size() - holes_; }

private:
    friend class EndSignal;

    void Detach(Disposable& d) const {
        if (d.ended_ && d.ended_->owner_ == this) {
            d.ended_->owner_ = nullptr;
        }
    }

    // Takes out the member at `slot`, whose work has just ended, and disposes it.
    void Drop(std::size_t slot, const EndSignal& signal) {
        assert(slot < items_.size() && items_[slot].ended_.get() == &signal &&
               "an end signal must point at its own handle");
        (void)signal;
        Disposable member = std::move(items_[slot]); // leaves an empty place
        ++holes_;
        if (!disposed_) {
            Compact();
        }
    }

    // Trailing empty places go at once, the others when they outnumber the
    // members; each place is moved once, so dropping costs O(1) amortised.
    void Compact() {
        while (!items_.empty() && items_.back().IsDisposed()) {
            items_.pop_back();
            --holes_;
        }
        if (holes_ * 2 <= items_.size()) {
            return;
        }
        std::erase_if(items_, [](const Disposable& d) { return d.IsDisposed(); });
        holes_ = 0;
        for (std::size_t i = 0; i < items_.size(); ++i) {
            if (EndSignal* ended = items_[i].ended_.get(); ended && ended->owner_ == this) {
                ended->slot_ = i;
            }
        }
    }

    std::vector<Disposable> items_;
    std::size_t holes_ = 0; // places of members that ended, not yet compacted away
    bool disposed_ = false;
};

} // namespace platform
