// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <semaphore>
#include <thread>
#include <vector>

namespace platform {

// A small pool of threads, started once, that the renderer spreads a frame's
// drawing over: Run() hands out jobs 0..count-1 to as many of the threads as
// it is told to use, the calling thread among them, and returns when every
// job is done. Threads not needed for a run are not woken: a frame with
// little to draw costs no more than drawing it. With one thread nothing is
// started and jobs run on the caller. Jobs must not touch what another job
// of the same run writes.
class RenderWorkers {
public:
    // `threads` in all, the caller's included (at least 1).
    explicit RenderWorkers(int threads);
    RenderWorkers(const RenderWorkers&) = delete;
    RenderWorkers& operator=(const RenderWorkers&) = delete;
    ~RenderWorkers();

    int Threads() const { return static_cast<int>(workers_.size()) + 1; }
    // Runs job(i) for every i in 0..count-1 on at most `use` threads (all
    // of them when 0) and waits for them all. Called from one thread at a time.
    void Run(int count, const std::function<void(int)>& job, int use = 0);

    // The threads a machine's cores call for: one a core, at most 8 (the
    // frame is memory-bound beyond that).
    static int ForThisMachine();

private:
    struct Worker {
        std::binary_semaphore wake{0};
        std::thread thread;
    };
    void Work(Worker& self);
    // Takes and runs jobs of the current run until none are left.
    void Drain();

    std::vector<std::unique_ptr<Worker>> workers_;
    // The current run: set before the workers are woken, read by them after.
    const std::function<void(int)>* job_ = nullptr;
    int count_ = 0;
    std::atomic<int> next_{0};
    // Workers of the current run not yet back.
    std::atomic<int> pending_{0};
    std::atomic<bool> stop_{false};
};

} // namespace platform
