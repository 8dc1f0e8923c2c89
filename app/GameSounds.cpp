// SPDX-License-Identifier: MIT
#include "app/GameSounds.h"

#include "play/SoundNames.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace tileback {
namespace {

// One voice of a sound: a tone from `from` to `to` Hz (a glide when they
// differ) starting at `start` seconds, lasting `length`, rising in `attack`
// and dying away exponentially with the time constant `decay`; `harmonics`
// odd overtones give a reedy buzz, none a pure tone.
struct Voice {
    double start;
    double length;
    double from;
    double to;
    double level;
    double attack = 0.004;
    double decay = 0.08;
    int harmonics = 0;
};

// How long the end of every voice takes to fade to nothing, so no sound stops with a click.
constexpr double kRelease = 0.006;

void Add(std::vector<float>& out, int rate, const Voice& v) {
    const auto first = static_cast<std::size_t>(std::lround(v.start * rate));
    const auto count = static_cast<std::size_t>(std::lround(v.length * rate));
    if (out.size() < first + count) {
        out.resize(first + count, 0.0f);
    }
    double phase = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double k = t / v.length;
        // The glide is even in pitch: from * (to / from)^k.
        const double frequency = v.from * std::pow(v.to / v.from, k);
        phase += 2.0 * std::numbers::pi * frequency / rate;
        double wave = std::sin(phase);
        for (int h = 1; h <= v.harmonics; ++h) {
            const double n = 2.0 * h + 1.0;
            wave += std::sin(n * phase) / n;
        }
        double envelope = std::min(1.0, t / v.attack) * std::exp(-t / v.decay);
        envelope *= std::min(1.0, (v.length - t) / kRelease);
        out[first + i] += static_cast<float>(v.level * envelope * wave);
    }
}

platform::SoundClip Make(std::string_view name, int rate, std::initializer_list<Voice> voices) {
    platform::SoundClip clip{std::string(name), rate, {}};
    for (const Voice& v : voices) {
        Add(clip.samples, rate, v);
    }
    return clip;
}

// Notes of the equal-tempered scale, in Hz.
constexpr double kC6 = 1046.50, kE6 = 1318.51, kG6 = 1567.98, kC7 = 2093.00;
constexpr double kG5 = 783.99, kE5 = 659.26, kA5 = 880.00;

} // namespace

std::vector<platform::SoundClip> MakeGameSounds(int rate) {
    std::vector<platform::SoundClip> sounds;
    // A correct tile: a short bright blip, over soon, for it comes often.
    sounds.push_back(Make(sound::kCorrect, rate,
                          {{.start = 0.0, .length = 0.12, .from = kA5, .to = kA5 * 1.02,
                            .level = 0.30, .decay = 0.04},
                           {.start = 0.0, .length = 0.08, .from = kA5 * 2, .to = kA5 * 2,
                            .level = 0.08, .decay = 0.02}}));
    // A wrong tile: a low falling buzz, unlike anything the right tiles make.
    sounds.push_back(Make(sound::kWrong, rate,
                          {{.start = 0.0, .length = 0.22, .from = 180.0, .to = 120.0,
                            .level = 0.26, .attack = 0.006, .decay = 0.10, .harmonics = 4}}));
    // A completed pattern: a quick rising major chord, its top note ringing.
    sounds.push_back(Make(sound::kPathComplete, rate,
                          {{.start = 0.00, .length = 0.10, .from = kC6, .to = kC6, .level = 0.20,
                            .decay = 0.06},
                           {.start = 0.06, .length = 0.10, .from = kE6, .to = kE6, .level = 0.20,
                            .decay = 0.06},
                           {.start = 0.12, .length = 0.30, .from = kG6, .to = kG6, .level = 0.22,
                            .decay = 0.10}}));
    // The last 10 s: two short even beeps, a clock's warning.
    sounds.push_back(Make(sound::kLastSeconds, rate,
                          {{.start = 0.00, .length = 0.09, .from = kE5, .to = kE5, .level = 0.28,
                            .attack = 0.003, .decay = 0.2, .harmonics = 1},
                           {.start = 0.16, .length = 0.09, .from = kE5, .to = kE5, .level = 0.28,
                            .attack = 0.003, .decay = 0.2, .harmonics = 1}}));
    // Time up: a long falling bell over an octave.
    sounds.push_back(Make(sound::kTimeUp, rate,
                          {{.start = 0.0, .length = 0.70, .from = kE5, .to = kE5 / 2,
                            .level = 0.30, .attack = 0.005, .decay = 0.30},
                           {.start = 0.0, .length = 0.50, .from = kE5 * 1.5, .to = kE5 * 0.75,
                            .level = 0.10, .attack = 0.005, .decay = 0.20}}));
    // A new best: a rising fanfare of four notes, the last held.
    sounds.push_back(Make(sound::kNewBest, rate,
                          {{.start = 0.00, .length = 0.11, .from = kG5, .to = kG5, .level = 0.22,
                            .decay = 0.09, .harmonics = 1},
                           {.start = 0.10, .length = 0.11, .from = kC6, .to = kC6, .level = 0.22,
                            .decay = 0.09, .harmonics = 1},
                           {.start = 0.20, .length = 0.11, .from = kE6, .to = kE6, .level = 0.22,
                            .decay = 0.09, .harmonics = 1},
                           {.start = 0.30, .length = 0.55, .from = kG6, .to = kG6, .level = 0.24,
                            .decay = 0.25, .harmonics = 1},
                           {.start = 0.30, .length = 0.55, .from = kC7, .to = kC7, .level = 0.08,
                            .decay = 0.20}}));
    // A button: a faint short tick.
    sounds.push_back(Make(sound::kTap, rate,
                          {{.start = 0.0, .length = 0.04, .from = 1800.0, .to = 1400.0,
                            .level = 0.20, .attack = 0.002, .decay = 0.012}}));
    return sounds;
}

} // namespace tileback
