// SPDX-License-Identifier: MIT
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>

namespace tileback::server {

// Lets at most a number of replays run at once and the others wait their
// turn, in the order they came. A replay is all processor work: more of
// them at once than there are cores only share the cores, and each then
// takes as long as all of them, so registrations queued behind the gate
// finish sooner and their slowest far sooner. Any thread may pass it.
class ReplayGate {
public:
    // `slots`: replays at once; 0 takes the processors this process may run on.
    explicit ReplayGate(std::size_t slots = 0);
    ReplayGate(const ReplayGate&) = delete;
    ReplayGate& operator=(const ReplayGate&) = delete;

    // Held while its replay runs; the next one in line goes in as it ends.
    class Pass {
    public:
        explicit Pass(ReplayGate& gate) : gate_(&gate) {}
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;
        ~Pass() { gate_->Leave(); }

    private:
        ReplayGate* gate_;
    };

    // Waits for a slot, in the order of arrival.
    [[nodiscard]] Pass Enter();
    std::size_t Slots() const { return slots_; }
    // Replays that have come to the gate so far, in or waiting or gone.
    std::uint64_t Arrived();

private:
    void Leave();

    // One replay waiting for its turn, woken alone when it comes (not every
    // waiter at each leaving, which on few cores costs more than it lets in).
    struct Waiter {
        std::condition_variable turn;
        bool admitted = false;
    };

    std::size_t slots_;
    std::mutex mutex_;
    std::deque<Waiter*> waiting_;
    std::size_t inside_ = 0;
    std::uint64_t arrived_ = 0;
};

} // namespace tileback::server
