#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace tileback {

// A PNG to save of the frame at game time `at`.
struct ScreenshotRequest {
    std::string file;
    double at = 0.0;
};

// What the command line asked for. The App reads the options of the engine
// layer; the game reads the others (sets, base URL, autoplay, time limit)
// through the App's hooks.
struct Options {
    std::string scene = "Title";
    // --set KEY=VALUE, in the order given.
    std::vector<std::pair<std::string, std::string>> sets;
    std::optional<std::string> baseUrl;
    std::optional<std::string> dataDir;
    bool headless = false;
    // Fixed time step; headless runs use 1/60 s when it is not given.
    std::optional<double> dt;
    std::uint64_t seed = 1;
    std::optional<double> seconds;
    std::optional<std::int64_t> frames;
    std::optional<std::string> script;
    // --autoplay alone is skill 1.
    std::optional<float> autoplay;
    std::optional<std::string> trace;
    std::vector<ScreenshotRequest> screenshots;
    std::optional<double> timeLimit;
    std::optional<std::string> scenesDir;
    bool help = false;

    // Not on the command line; for tests and benchmarks.
    // Draw headless every frame, not only for screenshots.
    bool renderHeadless = false;
    int width = 540;
    int height = 960;
    // Wait for the display's refresh before showing a frame; off where the
    // caller's loop is paced already (a browser's animation frames).
    bool paceFrames = true;
};

// A bad command line; the message names the option and what is wrong.
struct OptionError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads the arguments after the program name; throws OptionError.
Options ParseOptions(const std::vector<std::string>& args);
// The --help text.
std::string Usage();
// The scenes-data directory: --scenes-dir if given, else the source tree's
// scenes-data next to or above the executable or the current directory, else
// an installed share/tileback/scenes-data. Empty if none is found.
std::string FindScenesDir(const Options& options);

} // namespace tileback
