// SPDX-License-Identifier: MIT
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
    // --lang: "en" or "ja" for this run, over the player's choice and the locale.
    std::optional<std::string> lang;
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
    // --replay FILE: play a recorded round back; with --verify (headless
    // only), check its claimed score and exit 0 (it matches), 1 (it does
    // not) or 2 (the record is malformed).
    std::optional<std::string> replay;
    bool verify = false;
    // --export FILE.csv|FILE.json, --import FILE: take the round history out
    // or merge one in, say so in one line and exit (0 done, 2 refused).
    std::optional<std::string> exportFile;
    std::optional<std::string> importFile;
    bool help = false;
    // --version: print the version and exit.
    bool version = false;

    // --size WxH: the window's size, or the headless frame's.
    int width = 540;
    int height = 960;
    // --render-threads N: threads drawing a frame (else one a core, up to 8).
    std::optional<int> renderThreads;

    // Not on the command line; for tests and benchmarks.
    // Draw headless every frame, not only for screenshots.
    bool renderHeadless = false;
    // Also draw each frame whole and count where drawing only its changes differed.
    bool renderCheck = false;
    // Wait for the display's refresh before showing a frame; off where the
    // caller's loop is paced already (a browser's animation frames).
    bool paceFrames = true;
};

// The ranges of the numeric options: --dt S (more than 0, at most kMaxDt),
// --seconds S and --at S (0 to kMaxSeconds), --frames N (0 to kMaxFrames);
// --time-limit S is more than 0 and at most TimeKeeper::kMaxTimeLimit.
inline constexpr double kMaxDt = 1.0;
inline constexpr double kMaxSeconds = 1e6;
inline constexpr std::int64_t kMaxFrames = 1'000'000'000;

// A bad command line; the message names the option and what is wrong.
struct OptionError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads the arguments after the program name; throws OptionError.
Options ParseOptions(const std::vector<std::string>& args);
// The --help text.
std::string Usage();
// A program's reading of its command line (`args`, after the program's
// name) into `options`: the exit code to leave with at once, or nothing to
// go on with. A bad option is 2, after its line on stderr ("PROGRAM: what is
// wrong"); --help is 0, after the usage on stdout, and so is --version, after
// "tileback VERSION".
std::optional<int> ReadCommandLine(const std::string& program, const std::vector<std::string>& args,
                                   Options& options);
// The scenes-data directory: --scenes-dir if given; else, for a program in
// the build tree it was built in, the scenes-data of the source tree that
// build was configured from; else the installed data's, beside the program as
// it was installed (PREFIX/bin and PREFIX/share/tileback, wherever the whole
// tree now is), else in the prefix the build was configured with. Empty if
// none is there. The places come from the build (config/BuildConfig.h): no
// folder is searched.
std::string FindScenesDir(const Options& options);
// The folders to look for the game's own fonts in, first first: the fonts/
// beside the scenes-data in use (an installed tree's), then, for a program
// in its build tree, the fonts that build cut; then the installed data's, as
// for the scenes.
std::vector<std::string> FindFontDirs(const std::string& scenesDir);

} // namespace tileback
