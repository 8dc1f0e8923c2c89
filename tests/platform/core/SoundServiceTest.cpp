// SPDX-License-Identifier: MIT
#include "platform/core/SoundService.h"
#include "platform/core/FrameClock.h"
#include "platform/core/Trace.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include <unistd.h>

namespace platform {
namespace {

// An output that keeps what reached it.
struct Recorder : SoundOutput {
    // Points at the fixture's vector rather than holding its own, so the record survives when one
    // output is replaced by another.
    std::vector<std::pair<std::string, float>>* played;
    explicit Recorder(std::vector<std::pair<std::string, float>>* into) : played(into) {}
    void Play(std::string_view name, float gain) override { played->emplace_back(name, gain); }
};

struct SoundServiceTest : ::testing::Test {
    // The process id in the name keeps test processes running at the same time from writing to the
    // same file.
    std::string path = (std::filesystem::temp_directory_path() /
                        ("tileback-sound-" + std::to_string(::getpid()) + ".jsonl"))
                           .string();
    FrameClock clock;
    Trace trace{clock};
    SoundService sounds{trace};
    std::vector<std::pair<std::string, float>> played;

    // A constructor cannot use ASSERT_EQ, which returns from the function it stands in, so a
    // failed opening is reported with EXPECT_EQ.
    SoundServiceTest() { EXPECT_EQ(trace.Open(path), std::nullopt); }
    ~SoundServiceTest() override { std::filesystem::remove(path); }

    // Closes the trace first so that the file is complete when read back, which means it must be
    // called after the last sound. Each line is parsed as JSON by itself, and any event other than
    // a sound fails the test, so changes of volume, muting or output must leave no line.
    std::vector<std::string> TracedNames() {
        trace.Close();
        std::vector<std::string> out;
        std::ifstream in(path);
        std::string line;
        while (std::getline(in, line)) {
            const auto e = nlohmann::json::parse(line);
            EXPECT_EQ(e["type"], "sound");
            out.push_back(e["name"].get<std::string>());
        }
        return out;
    }
};

TEST_F(SoundServiceTest, EverySoundIsTracedAndOnlyAnAudibleOneReachesTheOutput) {
    struct Case {
        const char* name;
        bool withOutput;
        int volume;
        bool muted;
        bool heard;
    };
    const Case cases[] = {
        {"loud", true, 100, false, true},    {"quiet", true, 1, false, true},
        {"silent", true, 0, false, false},   {"muted", true, 100, true, false},
        {"no-device", false, 100, false, false},
    };
    std::vector<std::string> expectedHeard;
    std::vector<std::string> expectedTraced;
    for (const Case& c : cases) {
        // Each case sets output, volume and muting anew, because all five share one service and
        // would otherwise inherit the settings of the case before.
        sounds.SetOutput(c.withOutput ? std::make_unique<Recorder>(&played) : nullptr);
        sounds.SetVolume(c.volume);
        sounds.SetMuted(c.muted);
        EXPECT_EQ(sounds.Audible(), c.heard) << c.name;
        sounds.Play(c.name);
        // Every name is expected in the trace, heard or not; the output gets only "loud" and
        // "quiet".
        expectedTraced.push_back(c.name);
        if (c.heard) {
            expectedHeard.push_back(c.name);
        }
    }
    std::vector<std::string> heard;
    for (const auto& [name, gain] : played) {
        heard.push_back(name);
        EXPECT_GT(gain, 0.0f) << name;
    }
    EXPECT_EQ(heard, expectedHeard);
    EXPECT_EQ(TracedNames(), expectedTraced);
}

TEST_F(SoundServiceTest, UnmutingPlaysAtTheVolumeKeptAndAVolumeOutOfRangeIsClamped) {
    sounds.SetOutput(std::make_unique<Recorder>(&played));
    sounds.SetVolume(50);
    sounds.SetMuted(true);
    // Muting leaves the stored volume alone, which is how unmuting can return to 50 without being
    // told the value.
    EXPECT_EQ(sounds.Volume(), 50);
    sounds.SetMuted(false);
    sounds.Play("tap");
    ASSERT_EQ(played.size(), 1u);
    EXPECT_FLOAT_EQ(played[0].second, SoundService::Gain(50));

    // Values outside 0 to 100 are moved to the nearer end, -5 to 0 and 250 to 100, and those
    // inside are kept as they are.
    const std::pair<int, int> cases[] = {{-5, 0}, {0, 0}, {37, 37}, {100, 100}, {250, 100}};
    for (const auto& [set, kept] : cases) {
        sounds.SetVolume(set);
        EXPECT_EQ(sounds.Volume(), kept) << set;
    }
}

TEST(SoundServiceGain, RunsFromSilenceToFullEvenlyInDecibels) {
    // Silence is a case of its own: 40 dB below full is still an amplitude of 0.01, so the even
    // scale alone would not reach zero.
    EXPECT_EQ(SoundService::Gain(0), 0.0f);
    EXPECT_EQ(SoundService::Gain(-3), 0.0f);
    EXPECT_EQ(SoundService::Gain(100), 1.0f);
    // Half the slider is a tenth of the amplitude: -20 dB of the 40.
    EXPECT_NEAR(SoundService::Gain(50), 0.1f, 1e-6f);
    // Starting from zero makes the first step count as well: volume 1 must already be louder than
    // silence.
    float before = 0.0f;
    for (int v = 1; v <= 100; ++v) {
        EXPECT_GT(SoundService::Gain(v), before) << "every step is louder, " << v;
        before = SoundService::Gain(v);
    }
}

} // namespace
} // namespace platform
