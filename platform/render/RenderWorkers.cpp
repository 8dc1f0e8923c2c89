// SPDX-License-Identifier: MIT
#include "platform/render/RenderWorkers.h"

#include <algorithm>

namespace platform {

RenderWorkers::RenderWorkers(int threads) {
    // Counts from 1 because the calling thread is one of the total: 4 makes three workers, and 1
    // or less makes none.
    for (int i = 1; i < threads; ++i) {
        workers_.push_back(std::make_unique<Worker>());
    }
    for (auto& w : workers_) {
        Worker& self = *w;
        w->thread = std::thread([this, &self] { Work(self); });
    }
}

RenderWorkers::~RenderWorkers() {
    // Set before the wake-ups, so that a worker woken here sees it and returns instead of looking
    // for jobs.
    stop_ = true;
    for (auto& w : workers_) {
        w->wake.release();
    }
    for (auto& w : workers_) {
        w->thread.join();
    }
}

int RenderWorkers::ForThisMachine() {
    const unsigned cores = std::thread::hardware_concurrency();
    // The core count is reported as 0 when it is unknown, which the clamp turns into 1.
    return static_cast<int>(std::clamp(cores, 1u, 8u));
}

void RenderWorkers::Run(int count, const std::function<void(int)>& job, int use) {
    if (count <= 0) {
        return;
    }
    // With 8 threads, 3 jobs and `use` 0 this gives 3: two workers are woken and the caller is the
    // third.
    const int threads = std::min({use > 0 ? use : Threads(), Threads(), count});
    if (threads <= 1) {
        for (int i = 0; i < count; ++i) {
            job(i);
        }
        return;
    }
    job_ = &job;
    count_ = count;
    next_.store(0);
    pending_.store(threads - 1);
    // Releasing a worker's semaphore publishes the run to it.
    for (int i = 0; i < threads - 1; ++i) {
        workers_[static_cast<std::size_t>(i)]->wake.release();
    }
    Drain();
    // A wait can end while other workers are still busy, so the count is read again until it is 0.
    for (int left = pending_.load(); left != 0; left = pending_.load()) {
        pending_.wait(left);
    }
    job_ = nullptr;
}

void RenderWorkers::Drain() {
    // Each fetch_add hands out a different index, so no job runs twice.
    for (int i = next_.fetch_add(1); i < count_; i = next_.fetch_add(1)) {
        (*job_)(i);
    }
}

void RenderWorkers::Work(Worker& self) {
    while (true) {
        self.wake.acquire();
        if (stop_) {
            return;
        }
        Drain();
        // fetch_sub returns the value before it, so 1 marks the last worker back.
        if (pending_.fetch_sub(1) == 1) {
            pending_.notify_one();
        }
    }
}

} // namespace platform
