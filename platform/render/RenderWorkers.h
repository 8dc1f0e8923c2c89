#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

// A small pool of threads, started once, that the renderer spreads a frame's
// drawing over: Run() hands out jobs 0..count-1 to the pool and to the
// calling thread alike, and returns when every job is done. With one thread
// nothing is started and jobs run on the caller, as they always did. Jobs
// must not touch what another job of the same run writes.
class RenderWorkers {
public:
    // `threads` in all, the caller's included (at least 1).
    explicit RenderWorkers(int threads);
    RenderWorkers(const RenderWorkers&) = delete;
    RenderWorkers& operator=(const RenderWorkers&) = delete;
    ~RenderWorkers();

    int Threads() const { return static_cast<int>(threads_.size()) + 1; }
    // Runs job(i) for every i in 0..count-1 and waits for them all. Called
    // from one thread at a time.
    void Run(int count, const std::function<void(int)>& job);

    // The threads a machine's cores call for: one a core, at most 8 (the
    // frame is memory-bound beyond that).
    static int ForThisMachine();

private:
    void Work();
    // Takes and runs jobs of the current run until none are left.
    void Drain();

    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    // Guarded by mutex_: the current run.
    const std::function<void(int)>* job_ = nullptr;
    int count_ = 0;
    int next_ = 0;
    int busy_ = 0;
    std::uint64_t run_ = 0;
    bool stop_ = false;
};

} // namespace platform
