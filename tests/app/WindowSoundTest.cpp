// SPDX-License-Identifier: MIT
// The built game in a real window (on a virtual X server) with SDL's dummy
// audio driver and with a driver that cannot open: the round plays, its
// sounds are traced, and nothing is said about the device either way.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

namespace tileback {
namespace {

// Plays one automatic round in the built executable, once for each audio driver, and reads what
// happened from the trace file it leaves. RunCommand starts the process and collects its output,
// which must be empty, and the test then picks the sound events out of the trace.
const std::string kExe = TILEBACK_BINARY_DIR "/tileback";

struct Outcome {
    int exitCode = -1;
    std::string output;
};

// Runs `command`, its stdout and stderr together.
Outcome RunCommand(const std::string& command) {
    Outcome out;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) {
        return out;
    }
    std::array<char, 512> buffer{};
    // Takes at most 511 characters at a time; a longer line arrives in pieces that are joined
    // again here.
    while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), pipe)) {
        out.output += buffer.data();
    }
    const int status = pclose(pipe);
    out.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

class WindowSound : public ::testing::TestWithParam<const char*> {};

TEST_P(WindowSound, ARoundInAWindowIsTracedAndSaysNothingOfTheDevice) {
    // Without the virtual X server no window can open, so the test is skipped, not failed.
    if (RunCommand("command -v xvfb-run").exitCode != 0) {
        GTEST_SKIP() << "xvfb-run is not installed (Debian package xvfb)";
    }
    // The process id keeps test processes running side by side out of each other's directories.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("tileback-window-sound-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string trace = (dir / "trace.jsonl").string();
    // SDL_VIDEODRIVER is removed so that a setting meant for windowless tests does not reach the
    // game. The time limit of 2 seconds lies well inside the 6-second run, so the round ends
    // before the game does.
    const Outcome run = RunCommand(
        std::string("env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=") + GetParam() +
        " xvfb-run -a -s '-screen 0 800x1100x24' " + kExe + " --scenes-dir " TILEBACK_SOURCE_DIR
        "/scenes-data --data-dir " + (dir / "data").string() +
        " --base-url http://127.0.0.1:9/tileback/ --scene Main --autoplay --time-limit 2"
        " --seconds 6 --trace " + trace);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, "") << "silence is no error";

    std::vector<std::string> names;
    std::ifstream in(trace);
    std::string line;
    while (std::getline(in, line)) {
        // The trace holds one JSON object on each line.
        const auto e = nlohmann::json::parse(line);
        if (e["type"] == "sound") {
            names.push_back(e["name"].get<std::string>());
        }
    }
    EXPECT_NE(std::find(names.begin(), names.end(), "correct"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "path-complete"), names.end());
    // One round runs out of time, so this sound must come exactly once; the others may repeat.
    EXPECT_EQ(std::count(names.begin(), names.end(), "time-up"), 1);
    std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Drivers, WindowSound, ::testing::Values("dummy", "no-such-driver"),
                         [](const auto& param) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so "no-such-driver" cannot serve as its own.
                             return std::string(param.param) == "dummy" ? "Dummy" : "NoDevice";
                         });

} // namespace
} // namespace tileback
