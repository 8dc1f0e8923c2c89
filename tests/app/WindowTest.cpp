// SPDX-License-Identifier: MIT
// The built executable in a real window, on a virtual X server (xvfb-run, from
// the Debian package xvfb that scripts/setup installs), and without one.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

namespace tileback {
namespace {

// Runs the built executable through the shell as a player would and judges it by its exit code,
// its printed text and the PNG it saves. The tests all go through RunCommand, which waits for the
// command to end. Those that open a window start it under xvfb-run and skip themselves where that
// tool is missing; the others run headless or with no display to reach. One test carries a file
// from run to run: it plays a round in a window, then feeds the record to a headless run and to a
// second window.
const std::string kExe = TILEBACK_BINARY_DIR "/tileback";

// The exit code stays -1 when popen fails or the shell does not exit normally, so a check for 0, 1
// or 2 fails in those cases too.
struct Outcome {
    int exitCode = -1;
    std::string output;
};

// Sends the command's error stream into its output, because popen's pipe carries standard output
// alone and the tests look for error messages as well.
Outcome RunCommand(const std::string& command) {
    Outcome out;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) {
        return out;
    }
    std::array<char, 512> buffer{};
    // One call reads at most 511 characters and stops after a newline, so a longer line arrives in
    // pieces that the append joins again. The loop ends when the command's side of the pipe is
    // closed.
    while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), pipe)) {
        out.output += buffer.data();
    }
    const int status = pclose(pipe);
    // pclose gives a wait status, not the exit code itself: on Linux an exit with 2 arrives as
    // 512. WEXITSTATUS has a meaning only after WIFEXITED says the process exited normally.
    out.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

TEST(WindowTest, AWindowShowsTheGameAndEndsCleanly) {
    if (RunCommand("command -v xvfb-run").exitCode != 0) {
        GTEST_SKIP() << "xvfb-run is not installed (Debian package xvfb)";
    }
    const std::string shot =
        (std::filesystem::temp_directory_path() /
         ("tileback-window-test-" + std::to_string(::getpid()) + ".png"))
            .string();
    // With a leftover picture gone, the load below can succeed only on one that this run wrote.
    std::filesystem::remove(shot);
    // The -a option picks a free server number, so runs side by side do not collide.
    // SDL_VIDEODRIVER is taken out so that a driver preset for headless tests cannot replace the
    // window. The picture is due at 1.5 s, inside the 2 s run.
    const Outcome run =
        RunCommand("env -u SDL_VIDEODRIVER xvfb-run -a -s '-screen 0 800x1100x24' " + kExe +
                   " --scenes-dir " TILEBACK_SOURCE_DIR
                   "/scenes-data --scene Main --autoplay --seconds 2 --screenshot " +
                   shot + " --at 1.5");
    ASSERT_EQ(run.exitCode, 0) << run.output;

    // The frame shown: the window's default size, the board drawn on it.
    SDL_Surface* loaded = IMG_Load(shot.c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    // The lambda below reads whole 32-bit pixels, so the loaded picture is first brought to four
    // bytes a pixel, whatever the file held.
    SDL_Surface* picture = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->w, 540);
    EXPECT_EQ(picture->h, 960);
    // The pitch is a row's length in bytes and may include padding, so rows are stepped by pitch /
    // 4, not by the width. With a pitch of 2160, point (108, 391) is pixel 391 * 540 + 108 =
    // 211248.
    auto at = [&](int x, int y) {
        return static_cast<const Uint32*>(
            picture->pixels)[static_cast<std::size_t>(y) *
                                 static_cast<std::size_t>(picture->pitch / 4) +
                             static_cast<std::size_t>(x)];
    };
    // The top-left tile's centre against the background beside the board.
    EXPECT_NE(at(108, 391), at(20, 391));
    SDL_FreeSurface(picture);
}

// A round played in a window steps by the same 1/60 s as a headless run, so
// its record replays to the same score headless, and in a window of another
// size too (the record keeps scene points, not pixels).
TEST(WindowTest, ARoundPlayedInAWindowReplaysToItsScoreHeadlessAndInAnotherWindow) {
    if (RunCommand("command -v xvfb-run").exitCode != 0) {
        GTEST_SKIP() << "xvfb-run is not installed (Debian package xvfb)";
    }
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        ("tileback-window-round-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    const std::string common = " --scenes-dir " TILEBACK_SOURCE_DIR "/scenes-data --data-dir " +
                               dir.string() + " --base-url http://127.0.0.1:9/tileback____" +
                               std::string(100, 'x') + "/";
    const Outcome played =
        RunCommand("env -u SDL_VIDEODRIVER xvfb-run -a -s '-screen 0 800x1100x24' " + kExe +
                   common + " --scene Main --autoplay=0.8 --time-limit 3 --seconds 14");
    ASSERT_EQ(played.exitCode, 0) << played.output;
    std::vector<std::filesystem::path> records;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "rounds")) {
        records.push_back(entry.path());
    }
    // The order of a directory listing is unspecified, so front() names the round just played only
    // if there is exactly one file.
    ASSERT_EQ(records.size(), 1u) << "one round, one record";
    const std::string record = records.front().string();

    const Outcome verified = RunCommand(kExe + common + " --replay " + record + " --headless --verify");
    EXPECT_EQ(verified.exitCode, 0) << verified.output;
    EXPECT_NE(verified.output.find("as the record claims"), std::string::npos) << verified.output;

    // No --seconds is given: the program must end by itself after the replay, or RunCommand would
    // keep waiting. 480x1000 also differs from the default 540x960 in its proportions, not just in
    // scale.
    const Outcome watched =
        RunCommand("env -u SDL_VIDEODRIVER xvfb-run -a -s '-screen 0 800x1100x24' " + kExe + common +
                   " --size 480x1000 --replay " + record);
    EXPECT_EQ(watched.exitCode, 0) << watched.output;
    const auto scored = watched.output.find("the replayed round scored ");
    ASSERT_NE(scored, std::string::npos) << watched.output;
    const std::string line = watched.output.substr(scored, watched.output.find('\n', scored) - scored);
    // "the replayed round scored N; its record claims N"
    const std::string score = line.substr(26, line.find(';') - 26);
    // The prefix is 26 characters long, so the score is what stands between it and the semicolon.
    // Rebuilding the line with that score in both places makes the comparison fail if the claimed
    // score differs.
    EXPECT_EQ(line, "the replayed round scored " + score + "; its record claims " + score);
    std::filesystem::remove_all(dir);
}

TEST(WindowTest, ASizeFromTheCommandLineSizesTheFrameAndABadOneStopsTheRun) {
    const std::string shot =
        (std::filesystem::temp_directory_path() / "tileback-size-test.png").string();
    std::filesystem::remove(shot);
    const Outcome run = RunCommand(kExe + " --scenes-dir " TILEBACK_SOURCE_DIR
                                          "/scenes-data --headless --size 301x457 --screenshot " +
                                   shot + " --at 0.1");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    SDL_Surface* picture = IMG_Load(shot.c_str());
    ASSERT_NE(picture, nullptr) << IMG_GetError();
    EXPECT_EQ(picture->w, 301);
    EXPECT_EQ(picture->h, 457);
    SDL_FreeSurface(picture);
    // A zero, a negative and a huge side, a missing height and a word: each must end with code 2,
    // unlike the missing display below, which ends with 1.
    for (const char* size : {"0x960", "-5x960", "540x20000", "540", "big"}) {
        const Outcome bad = RunCommand(kExe + " --headless --frames 1 --size " + size);
        EXPECT_EQ(bad.exitCode, 2) << size << ": " << bad.output;
        // rfind with start 0 can match only at the very beginning, so this tests the prefix. The
        // count after it holds the complaint to a single line.
        EXPECT_EQ(bad.output.rfind("tileback: --size: ", 0), 0u) << bad.output;
        EXPECT_EQ(std::count(bad.output.begin(), bad.output.end(), '\n'), 1) << bad.output;
    }
}

TEST(WindowTest, WithoutADisplayTheWindowSaysWhatToDo) {
    // Without both display variables SDL has no X or Wayland server to find by name, and without
    // SDL_VIDEODRIVER no other driver is forced on it.
    const Outcome run =
        RunCommand("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + kExe +
                   " --scenes-dir " TILEBACK_SOURCE_DIR "/scenes-data --scene Main --seconds 1");
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("cannot open a display"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("--headless"), std::string::npos) << run.output;
}

} // namespace
} // namespace tileback
