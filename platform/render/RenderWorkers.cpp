#include "platform/render/RenderWorkers.h"

#include <algorithm>

namespace platform {

RenderWorkers::RenderWorkers(int threads) {
    for (int i = 1; i < threads; ++i) {
        threads_.emplace_back([this] { Work(); });
    }
}

RenderWorkers::~RenderWorkers() {
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) {
        t.join();
    }
}

int RenderWorkers::ForThisMachine() {
    const unsigned cores = std::thread::hardware_concurrency();
    return static_cast<int>(std::clamp(cores, 1u, 8u));
}

void RenderWorkers::Run(int count, const std::function<void(int)>& job) {
    if (count <= 0) {
        return;
    }
    if (threads_.empty() || count == 1) {
        for (int i = 0; i < count; ++i) {
            job(i);
        }
        return;
    }
    {
        const std::lock_guard lock(mutex_);
        job_ = &job;
        count_ = count;
        next_ = 0;
        ++run_;
    }
    wake_.notify_all();
    Drain();
    std::unique_lock lock(mutex_);
    // Every job handed out and every thread back from its last one.
    done_.wait(lock, [this] { return next_ >= count_ && busy_ == 0; });
    job_ = nullptr;
}

void RenderWorkers::Drain() {
    std::unique_lock lock(mutex_);
    while (job_ && next_ < count_) {
        const int i = next_++;
        const std::function<void(int)>* job = job_;
        ++busy_;
        lock.unlock();
        (*job)(i);
        lock.lock();
        --busy_;
    }
    if (busy_ == 0) {
        done_.notify_all();
    }
}

void RenderWorkers::Work() {
    std::uint64_t seen = 0;
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [&] { return stop_ || run_ != seen; });
        if (stop_) {
            return;
        }
        seen = run_;
        lock.unlock();
        Drain();
        lock.lock();
    }
}

} // namespace platform
