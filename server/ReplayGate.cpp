// SPDX-License-Identifier: MIT
#include "server/ReplayGate.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace tileback::server {

namespace {

// Hands a fixed number of slots to callers in order of arrival. Enter takes a free slot or queues
// a Waiter from its own stack, and the Pass it returns calls Leave when destroyed.
std::size_t ProcessorsToRunOn() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) {
        return static_cast<std::size_t>(std::max(1, CPU_COUNT(&set)));
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

} // namespace

ReplayGate::ReplayGate(std::size_t slots) : slots_(slots > 0 ? slots : ProcessorsToRunOn()) {}

ReplayGate::Pass ReplayGate::Enter() {
    std::unique_lock lock(mutex_);
    ++arrived_;
    if (inside_ < slots_ && waiting_.empty()) {
        ++inside_;
        return Pass(*this);
    }
    Waiter me;
    waiting_.push_back(&me);
    // The slot of the one that leaves passes to the first in line.
    me.turn.wait(lock, [&me] { return me.admitted; });
    return Pass(*this);
}

std::uint64_t ReplayGate::Arrived() {
    std::lock_guard lock(mutex_);
    return arrived_;
}

void ReplayGate::Leave() {
    std::lock_guard lock(mutex_);
    // inside_ drops only when nobody waits; on a handover the slot stays counted, so a newcomer
    // cannot slip in first.
    if (waiting_.empty()) {
        --inside_;
        return;
    }
    Waiter* next = waiting_.front();
    waiting_.pop_front();
    next->admitted = true;
    // Notified under the lock, because the Waiter is gone once Enter wakes and returns.
    next->turn.notify_one();
}

} // namespace tileback::server
