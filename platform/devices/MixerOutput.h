// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/SoundService.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct Mix_Chunk;

namespace platform {

// One sound as samples: mono, -1 to 1, at `rate` samples a second.
struct SoundClip {
    std::string name;
    int rate = 48000;
    std::vector<float> samples;
};

// The sound service's output through SDL's mixer: opens the audio device,
// converts each clip to the device's own format once, and mixes the sounds
// asked for on a handful of channels, so quick ones overlap (a correct tile,
// then at once the completed pattern). No device (none on the machine, SDL's
// dummy driver, a page that no touch has unlocked yet, whose device plays
// into a suspended context until then) is silence, never a failure.
//
// Main thread only; one open at a time (SDL's mixer is one per process).
class MixerOutput : public SoundOutput {
public:
    // Opens the device with `clips`; null, saying nothing, when no device opens.
    static std::unique_ptr<MixerOutput> Open(const std::vector<SoundClip>& clips);
    MixerOutput(const MixerOutput&) = delete;
    MixerOutput& operator=(const MixerOutput&) = delete;
    ~MixerOutput() override;

    // Plays the clip named `name` (none: nothing) at `gain`; when every
    // channel is busy, the sound is dropped.
    void Play(std::string_view name, float gain) override;

    // The name of the driver the device opened on ("dummy", "pulseaudio", ...).
    const std::string& Driver() const { return driver_; }
    // How many clips were loaded.
    std::size_t ClipCount() const { return chunks_.size(); }

    // How many sounds may sound at once.
    static constexpr int kChannels = 12;

private:
    MixerOutput() = default;

    struct Loaded {
        std::string name;
        Mix_Chunk* chunk = nullptr;
    };
    std::vector<Loaded> chunks_;
    std::string driver_;
};

// A clip as a WAV file's bytes (16-bit PCM, mono): what the mixer loads, and
// what a listener can save to hear one.
std::vector<unsigned char> WavBytes(const SoundClip& clip);

} // namespace platform
