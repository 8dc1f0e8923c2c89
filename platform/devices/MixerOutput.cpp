// SPDX-License-Identifier: MIT
#include "platform/devices/MixerOutput.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace platform {
namespace {

// Writes into a buffer sized in advance: little-endian integers and four-letter tags.
class ByteWriter {
public:
    explicit ByteWriter(std::vector<unsigned char>& out) : out_(out) {}
    void Le(std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            out_[at_++] = static_cast<unsigned char>((value >> (8 * i)) & 0xFFu);
        }
    }
    void Tag(const char (&tag)[5]) {
        for (int i = 0; i < 4; ++i) {
            out_[at_++] = static_cast<unsigned char>(tag[i]);
        }
    }

private:
    std::vector<unsigned char>& out_;
    std::size_t at_ = 0;
};

// The device's own rate and a short buffer: a touch's sound starts within
// some 20 ms of the touch.
constexpr int kRate = 48000;
constexpr int kBufferSamples = 1024;

} // namespace

std::vector<unsigned char> WavBytes(const SoundClip& clip) {
    const auto frames = static_cast<std::uint32_t>(clip.samples.size());
    const std::uint32_t dataBytes = frames * 2;
    std::vector<unsigned char> out(44 + static_cast<std::size_t>(dataBytes));
    ByteWriter w(out);
    const auto rate = static_cast<std::uint32_t>(clip.rate);
    w.Tag("RIFF");
    w.Le(36 + dataBytes, 4);
    w.Tag("WAVE");
    w.Tag("fmt ");
    w.Le(16, 4);       // the format block's size
    w.Le(1, 2);        // PCM
    w.Le(1, 2);        // mono
    w.Le(rate, 4);     // samples a second
    w.Le(rate * 2, 4); // bytes a second
    w.Le(2, 2);        // bytes a frame
    w.Le(16, 2);       // bits a sample
    w.Tag("data");
    w.Le(dataBytes, 4);
    for (float s : clip.samples) {
        const float clamped = std::clamp(s, -1.0f, 1.0f);
        const auto value = static_cast<std::int16_t>(std::lround(clamped * 32767.0f));
        w.Le(static_cast<std::uint16_t>(value), 2);
    }
    return out;
}

std::unique_ptr<MixerOutput> MixerOutput::Open(const std::vector<SoundClip>& clips) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return nullptr;
    }
    // Whatever the device offers: the mixer converts to it.
    if (Mix_OpenAudioDevice(kRate, AUDIO_S16SYS, 2, kBufferSamples, nullptr,
                            SDL_AUDIO_ALLOW_ANY_CHANGE) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    std::unique_ptr<MixerOutput> output(new MixerOutput());
    const char* driver = SDL_GetCurrentAudioDriver();
    output->driver_ = driver ? driver : "";
    Mix_AllocateChannels(kChannels);
    for (const SoundClip& clip : clips) {
        const std::vector<unsigned char> wav = WavBytes(clip);
        SDL_RWops* rw = SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size()));
        // Loaded and converted to the device's format now; the bytes may go.
        Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
        if (chunk) {
            output->chunks_.push_back({clip.name, chunk});
        }
    }
    return output;
}

MixerOutput::~MixerOutput() {
    Mix_HaltChannel(-1);
    for (Loaded& loaded : chunks_) {
        Mix_FreeChunk(loaded.chunk);
    }
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void MixerOutput::Play(std::string_view name, float gain) {
    auto it = std::find_if(chunks_.begin(), chunks_.end(),
                           [name](const Loaded& loaded) { return loaded.name == name; });
    if (it == chunks_.end() || gain <= 0.0f) {
        return;
    }
    // The quietest gain still sounds: 1 of the mixer's 128 steps at least.
    // Set on the clip before it starts, so its first buffer is at that volume.
    const int volume =
        std::clamp(static_cast<int>(std::lround(gain * MIX_MAX_VOLUME)), 1, MIX_MAX_VOLUME);
    Mix_VolumeChunk(it->chunk, volume);
    Mix_PlayChannel(-1, it->chunk, 0);
}

} // namespace platform
