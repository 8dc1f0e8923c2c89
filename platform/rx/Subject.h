// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Disposable.h"
#include "platform/rx/Multicast.h"
#include "platform/rx/Observable.h"
#include "platform/rx/Observer.h"

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace platform::rx {

// A hot stream the owner pushes into: game objects expose one for events such
// as a click or a score change. It delivers to the observers present when an
// item arrives, in the order they subscribed, each running its whole chain
// before the next; an observer that subscribes during a delivery first hears
// the next item, and one disposed during a delivery hears nothing more, not
// even the current item. After the end, later subscribers get the completion
// or the error at once. An observer whose handler throws does not rob the
// others: every observer hears the notification, then the first exception is
// rethrown to the caller of OnNext, OnError or OnCompleted.
//
// Observers do not keep the subject alive. Destroying it is silent: its
// observers hear nothing more and their disposables become harmless no-ops.
// Observables made by AsObservable may outlive it; subscribing to one then
// does nothing, like Never.
template <class T> class Subject {
public:
    // A subject with no observers yet.
    Subject() : hub_(std::make_shared<detail::Multicast<T>>()), observable_(MakeObservable(hub_)) {}
    Subject(const Subject&) = delete;
    Subject& operator=(const Subject&) = delete;
    // Moves the observers along; the moved-from subject ignores pushes.
    Subject(Subject&&) noexcept = default;
    // Moves the observers along; the observers of the overwritten subject hear nothing more.
    Subject& operator=(Subject&& other) noexcept {
        if (this != &other) {
            detail::Multicast<T>::Release(std::exchange(hub_, std::move(other.hub_)));
            observable_ = std::move(other.observable_);
        }
        return *this;
    }
    // An observer may destroy the subject's owner mid-delivery: the hub then
    // finishes that delivery before it goes (Multicast::Release).
    ~Subject() { detail::Multicast<T>::Release(std::move(hub_)); }

    // Delivers an item to the present observers.
    void OnNext(const T& value) {
        if (hub_) {
            hub_->Next(value);
        }
    }
    // Ends the stream with an error for present and later observers.
    void OnError(std::exception_ptr error) {
        if (std::shared_ptr<detail::Multicast<T>> hub = hub_) {
            hub->Error(std::move(error));
        }
    }
    // Completes the stream for present and later observers.
    void OnCompleted() {
        if (std::shared_ptr<detail::Multicast<T>> hub = hub_) {
            hub->Completed();
        }
    }

    // Subscribes with these callbacks; absent ones are skipped.
    Disposable Subscribe(std::function<void(const T&)> onNext,
                         std::function<void(std::exception_ptr)> onError = {},
                         std::function<void()> onCompleted = {}) const {
        return observable_.Subscribe(std::move(onNext), std::move(onError), std::move(onCompleted));
    }
    // Subscribes a lone item function.
    template <class F, class = std::enable_if_t<detail::kIsItemFunction<F, T>>>
    Disposable Subscribe(F onNext) const {
        return observable_.Subscribe(std::move(onNext));
    }
    // Subscribes `observer`.
    Disposable Subscribe(Observer<T> observer) const {
        return observable_.Subscribe(std::move(observer));
    }
    // The subject as a stream to build chains on, without the right to push.
    Observable<T> AsObservable() const { return observable_; }

    // Number of observers listening now.
    std::size_t ObserverCount() const { return hub_ ? hub_->ObserverCount() : 0; }
    // True once completed or failed.
    bool IsStopped() const { return !hub_ || hub_->IsTerminated(); }

private:
    static Observable<T> MakeObservable(const std::shared_ptr<detail::Multicast<T>>& hub) {
        std::weak_ptr<detail::Multicast<T>> weak = hub;
        return Observable<T>::Create([weak](Observer<T> observer) {
            if (auto alive = weak.lock()) {
                return alive->Add(std::move(observer));
            }
            return Disposable();
        });
    }

    std::shared_ptr<detail::Multicast<T>> hub_;
    Observable<T> observable_;
};

} // namespace platform::rx
