// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Disposable.h"
#include "platform/rx/Multicast.h"
#include "platform/rx/Observable.h"
#include "platform/rx/OperatorSink.h"
#include "platform/rx/Sink.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace platform::rx {

// A stream that shares one subscription to its source among all its
// subscribers. Subscribing only joins the audience; Connect subscribes to the
// source, and until then nobody hears anything. RefCount connects for the
// first subscriber and disconnects when the last one leaves, so the source
// runs once however many listen; a source that loops synchronously stops as
// soon as no subscriber listens, even during the connect.
//
// The audience is one for the connectable's whole life: once the source has
// ended, later subscribers get the end at once and connecting does nothing.
// After a disconnect, connecting again subscribes to the source anew.
template <class T> class ConnectableObservable : public Observable<T> {
public:
    // What a connection runs: it subscribes to the source so that the
    // source's notifications reach `hub`, and answers the subscription. With
    // `forAudienceOnly` (a connection RefCount made) the subscription counts
    // as stopped once the hub has no live observer.
    using Connector =
        std::function<Disposable(const std::shared_ptr<detail::Multicast<T>>& hub,
                                 bool forAudienceOnly)>;

    // Shares `source`; nothing is subscribed until Connect.
    explicit ConnectableObservable(Observable<T> source)
        : ConnectableObservable(std::make_shared<State>(
              [source = std::move(source)](const std::shared_ptr<detail::Multicast<T>>& hub,
                                           bool forAudienceOnly) {
                  return source.Subscribe(
                      Observer<T>(std::make_shared<HubSink>(hub, forAudienceOnly)));
              })) {}
    // Shares what `connect` hands the hub: a fused step of item-by-item
    // operators delivers to the audience itself, with no step between.
    explicit ConnectableObservable(Connector connect)
        : ConnectableObservable(std::make_shared<State>(std::move(connect))) {}

    // Subscribes to the source if not yet connected; disposing the handle
    // disconnects. Connecting while connected returns a handle on the same connection.
    Disposable Connect() const { return Connect(state_, false); }
    // A stream that connects with its first subscriber and disconnects when none is left.
    Observable<T> RefCount() const {
        return Observable<T>::Create([state = state_](Observer<T> down) {
            Disposable membership = state->hub->Add(down);
            if (down.IsStopped()) {
                return membership; // the source has ended; nothing to connect
            }
            if (++state->subscribers == 1) {
                state->refConnection = Connect(state, true);
            }
            return detail::Join(std::move(membership), Disposable([state] {
                                    if (--state->subscribers == 0) {
                                        state->refConnection.Dispose();
                                    }
                                }));
        });
    }

private:
    struct State {
        explicit State(Connector how)
            : connect(std::move(how)), hub(std::make_shared<detail::Multicast<T>>()) {}

        Connector connect;
        std::shared_ptr<detail::Multicast<T>> hub;
        Disposable connection;
        std::uint64_t generation =
            0; // counts connections, so a stale handle cannot end a newer one
        bool connected = false;
        int subscribers = 0;
        Disposable refConnection;
    };

    // Hands the source's notifications to the audience.
    class HubSink final : public Sink<T> {
    public:
        HubSink(std::shared_ptr<detail::Multicast<T>> hub, bool forAudienceOnly)
            : hub_(std::move(hub)), forAudienceOnly_(forAudienceOnly) {}

    private:
        void HandleNext(const T& value) override { hub_->Next(value); }
        void HandleError(std::exception_ptr error) override { hub_->Error(std::move(error)); }
        void HandleCompleted() override { hub_->Completed(); }
        // A connection made by RefCount serves its audience only: once nobody
        // listens, a source that loops (a list, a synchronous Repeat) stops,
        // even while the connect that started it has not returned yet and so
        // has not heard of the last subscriber's leaving.
        bool DownstreamStopped() const override {
            return forAudienceOnly_ && !hub_->HasLiveObserver();
        }

        std::shared_ptr<detail::Multicast<T>> hub_;
        bool forAudienceOnly_;
    };

    explicit ConnectableObservable(std::shared_ptr<State> state)
        : Observable<T>(Observable<T>::Create(
              [hub = state->hub](Observer<T> observer) { return hub->Add(std::move(observer)); })),
          state_(std::move(state)) {}

    // Connects for `byRefCount` or for an explicit Connect call.
    static Disposable Connect(const std::shared_ptr<State>& state, bool byRefCount) {
        if (state->hub->IsTerminated()) {
            return Disposable();
        }
        if (!state->connected) {
            state->connected = true;
            ++state->generation;
            state->connection = state->connect(state->hub, byRefCount);
        }
        return Disposable([state, generation = state->generation] {
            if (state->connected && state->generation == generation) {
                state->connected = false;
                state->connection.Dispose();
            }
        });
    }

    std::shared_ptr<State> state_;
};

template <class T> ConnectableObservable<T> Observable<T>::Publish() const {
    return ConnectableObservable<T>(*this);
}

template <class T> Observable<T> Observable<T>::Share() const {
    return Publish().RefCount();
}

} // namespace platform::rx
