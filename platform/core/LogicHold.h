#pragma once

#include <cstdint>
#include <functional>
#include <utility>

namespace platform {

// Stops a world's logic for a while, as a round pauses while its player is
// away: a held step advances neither the game clock nor any timer,
// component, tween or routine, so everything bound to game time waits where
// it stands and goes on exactly as it would have. The holder alone runs in a
// held step, with the step's length, and says whether to hold on. Input is
// still gathered (pointers lifted meanwhile are lifted), but neither the UI
// nor the world hears it.
//
// A hold asked for in a step begins with the next step; a holder that lets
// go ends the hold after its own step. The holder must not outlive what it
// captures: its owner calls Release() when it ends.
class LogicHold {
public:
    // Returns true to hold on for another step.
    using Holder = std::function<bool(double dt)>;

    // Holds from the next step on, until `holder` lets go or Release().
    void Hold(Holder holder) { holder_ = std::move(holder); }
    // Lets go at once: the next step runs as usual.
    void Release() { holder_ = nullptr; }
    bool Held() const { return static_cast<bool>(holder_); }

    // Called by the step loop at the start of a step that is held: counts it.
    void BeginHeldStep(double dt) {
        ++heldSteps_;
        heldSeconds_ += dt;
    }
    // Called by the step loop once the held step's input is in: runs the holder.
    void RunHolder(double dt) {
        if (holder_ && !holder_(dt)) {
            holder_ = nullptr;
        }
    }

    // The steps held so far and their length: the run's time beyond its game time.
    std::uint64_t HeldSteps() const { return heldSteps_; }
    double HeldSeconds() const { return heldSeconds_; }

private:
    Holder holder_;
    std::uint64_t heldSteps_ = 0;
    double heldSeconds_ = 0.0;
};

} // namespace platform
