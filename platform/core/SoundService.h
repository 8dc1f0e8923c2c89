// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <string_view>

namespace platform {

class Trace;

// Where sounds are heard: a device behind the sound service (SDL's mixer in a
// window or a page). It is told each sound by name and the loudness to play
// it at; one that cannot play a name, or has no device, stays silent.
class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    // Plays the sound `name` once at `gain` (0 to 1; more than 0).
    virtual void Play(std::string_view name, float gain) = 0;
};

// The game's sounds, one service an engine (engine.services): the scenes ask
// it to play a sound by name, and it plays it on its output at the volume and
// mute the player chose. Every sound asked for is a trace event "sound" with
// its "name", whatever the volume, mute or output: the trace is of what the
// game did, so a round traces alike on a muted phone, in a silent test run
// and on a desktop. Without an output (a headless run, a device that would
// not open) it is silent and nothing fails.
//
// Main thread only.
class SoundService {
public:
    // The trace must outlive the service (both belong to one engine).
    explicit SoundService(Trace& trace) : trace_(trace) {}

    // The loudest volume, and the one a new service starts at.
    static constexpr int kMaxVolume = 100;

    // Plays `name` once: traced always, heard when an output is there, the
    // volume is above 0 and the sounds are not muted.
    void Play(std::string_view name);

    // Sets the volume, 0 (silent) to kMaxVolume; values outside are clamped.
    void SetVolume(int volume);
    int Volume() const { return volume_; }
    // Mutes or unmutes every sound; the volume is kept for unmuting.
    void SetMuted(bool muted) { muted_ = muted; }
    bool Muted() const { return muted_; }
    // Whether a sound asked for now would reach the output.
    bool Audible() const { return output_ && !muted_ && volume_ > 0; }

    // Hands the sounds to `output` (null: silence from now on).
    void SetOutput(std::unique_ptr<SoundOutput> output) { output_ = std::move(output); }
    SoundOutput* Output() const { return output_.get(); }

    // The gain a volume plays at: 0 for 0, 1 for kMaxVolume, and between them
    // evenly in decibels (40 dB from 1 to kMaxVolume), as the ear hears
    // loudness: each step of the slider changes the loudness alike.
    static float Gain(int volume);

private:
    Trace& trace_;
    std::unique_ptr<SoundOutput> output_;
    int volume_ = kMaxVolume;
    bool muted_ = false;
};

} // namespace platform
