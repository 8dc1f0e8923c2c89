// SPDX-License-Identifier: MIT
#include "platform/core/SoundService.h"

#include "platform/core/Trace.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace platform {

void SoundService::Play(std::string_view name) {
    trace_.Write("sound", {{"name", std::string(name)}});
    if (Audible()) {
        output_->Play(name, Gain(volume_));
    }
}

void SoundService::SetVolume(int volume) {
    volume_ = std::clamp(volume, 0, kMaxVolume);
}

float SoundService::Gain(int volume) {
    if (volume <= 0) {
        return 0.0f;
    }
    if (volume >= kMaxVolume) {
        return 1.0f;
    }
    // A range of 40 dB from the quietest step to the loudest: amplitude
    // 10^(-2 (1 - v)), with v the volume's share of the whole.
    const double share = static_cast<double>(volume) / kMaxVolume;
    return static_cast<float>(std::pow(10.0, -2.0 * (1.0 - share)));
}

} // namespace platform
