// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Disposable.h"

#include <exception>
#include <utility>

namespace platform::rx {

// The receiving end of one subscription step. Every operator derives a sink
// that keeps its per-subscription state (the last value passed, the open
// buffers, the pending item), so each subscriber gets its own. The base keeps
// the stream's grammar: nothing is delivered after a completion, an error or a
// disposal, and a sink that stops releases what it holds (its upstream
// subscriptions, its timers) at once.
//
// Sinks live in shared_ptrs, and whoever delivers to one keeps it alive for the
// call; a sink may therefore be disposed from inside its own delivery. A
// handler that throws while the sink ends does not keep it from releasing
// what it holds; the exception travels on to whoever delivered the end.
template <class T> class Sink {
public:
    Sink() = default;
    Sink(const Sink&) = delete;
    Sink& operator=(const Sink&) = delete;
    virtual ~Sink() = default;

    // Delivers an item, unless the sink has stopped.
    void Next(const T& value) {
        if (!stopped_) {
            HandleNext(value);
        }
    }
    // Delivers the error once, then releases everything the sink holds.
    void Error(std::exception_ptr error) {
        if (stopped_) {
            return;
        }
        stopped_ = true;
        try {
            HandleError(std::move(error));
        } catch (...) {
            Release();
            throw;
        }
        Release();
    }
    // Delivers the completion once, then releases everything the sink holds.
    void Completed() {
        if (stopped_) {
            return;
        }
        stopped_ = true;
        try {
            HandleCompleted();
        } catch (...) {
            Release();
            throw;
        }
        Release();
    }
    // Stops silently: no completion follows, pending work is dropped.
    void Dispose() {
        stopped_ = true;
        Release();
    }
    // Ties `resource` to this subscription; it is disposed at once if the sink has stopped.
    void Hold(Disposable resource) { resources_.Add(std::move(resource)); }
    // True once the sink has completed, failed or been disposed, or when nothing
    // downstream listens any more: a source that loops checks it to stop early.
    bool IsStopped() const { return stopped_ || DownstreamStopped(); }
    // Notified once the sink stops, so that the handle on this subscription
    // leaves the CompositeDisposable it was added to.
    EndSignal& Ended() { return ended_; }

protected:
    // True once this sink itself has completed, failed or been disposed; unlike
    // IsStopped it asks nothing downstream, so it is cheap enough for every item.
    bool SelfStopped() const { return stopped_; }
    // Receives an item while the sink runs.
    virtual void HandleNext(const T& value) = 0;
    // Receives the error that ends the stream.
    virtual void HandleError(std::exception_ptr error) = 0;
    // Receives the completion that ends the stream.
    virtual void HandleCompleted() = 0;
    // Runs once when the sink stops, for state the operator keeps itself.
    virtual void HandleStop() {}
    // True when what this sink delivers to has ended, though this sink was not told yet.
    virtual bool DownstreamStopped() const { return false; }

private:
    void Release() {
        resources_.Dispose();
        if (!released_) {
            released_ = true;
            HandleStop();
            ended_.Notify(); // last: the owner may drop the handle, and with it this sink
        }
    }

    CompositeDisposable resources_;
    EndSignal ended_;
    bool stopped_ = false;
    bool released_ = false;
};

} // namespace platform::rx
