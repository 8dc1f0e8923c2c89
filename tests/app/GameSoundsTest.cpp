// SPDX-License-Identifier: MIT
// The game's sounds as made at start-up, and SDL's mixer playing them, with
// the dummy driver the tests run under (SDL_AUDIODRIVER=dummy) and with none.
#include "app/GameSounds.h"
#include "platform/devices/MixerOutput.h"
#include "platform/ui/Button.h"
#include "play/SoundNames.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>
#include <string>

namespace tileback {
namespace {

TEST(GameSounds, EveryNameHasOneShortSoftEdgedSoundWellUnderFullScale) {
    const auto sounds = MakeGameSounds(48000);
    std::set<std::string> names;
    for (const platform::SoundClip& clip : sounds) {
        SCOPED_TRACE(clip.name);
        EXPECT_TRUE(names.insert(clip.name).second) << "made twice";
        EXPECT_EQ(clip.rate, 48000);
        ASSERT_FALSE(clip.samples.empty());
        EXPECT_LE(clip.samples.size(), 48000u) << "at most a second";
        float peak = 0.0f;
        for (float s : clip.samples) {
            peak = std::max(peak, std::abs(s));
        }
        // Loud enough to hear; two or three at once stay under full scale.
        EXPECT_GT(peak, 0.1f);
        EXPECT_LT(peak, 0.5f);
        // No click where it starts or stops.
        EXPECT_LT(std::abs(clip.samples.front()), 0.01f);
        EXPECT_LT(std::abs(clip.samples.back()), 0.01f);
    }
    std::set<std::string> wanted(sound::kAll.begin(), sound::kAll.end());
    EXPECT_EQ(names, wanted);
    EXPECT_TRUE(wanted.contains(platform::Button::kDefaultClickSound))
        << "a button's click has a sound";
}

TEST(GameSounds, AClipBecomesAWavFileOfItsSamples) {
    const platform::SoundClip clip{"x", 22050, {0.0f, 1.0f, -1.0f, 0.5f, 2.0f}};
    const std::vector<unsigned char> wav = platform::WavBytes(clip);
    ASSERT_EQ(wav.size(), 44u + 2 * 5);
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
    auto le = [&](std::size_t at, int bytes) {
        std::uint32_t v = 0;
        for (int i = bytes - 1; i >= 0; --i) {
            v = v << 8 | wav[at + static_cast<std::size_t>(i)];
        }
        return v;
    };
    EXPECT_EQ(le(4, 4), 36u + 10);
    EXPECT_EQ(le(22, 2), 1u) << "mono";
    EXPECT_EQ(le(24, 4), 22050u);
    EXPECT_EQ(le(40, 4), 10u);
    // 16-bit samples, full scale at ±32767, out-of-range values clamped.
    EXPECT_EQ(le(44 + 2, 2), 32767u);
    EXPECT_EQ(le(44 + 4, 2), static_cast<std::uint16_t>(-32767));
    EXPECT_EQ(le(44 + 8, 2), 32767u);
}

// Sets an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        setenv(name, value, 1);
    }
    ~ScopedEnv() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(MixerOutput, OpensOnTheDummyDriverAndPlaysEverySoundAtEveryVolume) {
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    const auto sounds = MakeGameSounds();
    auto output = platform::MixerOutput::Open(sounds);
    ASSERT_NE(output, nullptr) << SDL_GetError();
    EXPECT_EQ(output->Driver(), "dummy");
    EXPECT_EQ(output->ClipCount(), sounds.size());
    // More at once than it has channels, and a name it has not: all quietly.
    for (int round = 0; round < 3; ++round) {
        for (std::string_view name : sound::kAll) {
            output->Play(name, round == 0 ? 1.0f : 0.001f);
        }
    }
    output->Play("no-such-sound", 1.0f);
    output.reset();
    // And again: closing left the mixer as it found it.
    EXPECT_NE(platform::MixerOutput::Open(sounds), nullptr);
}

TEST(MixerOutput, NoDeviceMeansNoOutputAndNothingSaid) {
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    auto output = platform::MixerOutput::Open(MakeGameSounds());
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(output, nullptr);
}

} // namespace
} // namespace tileback
