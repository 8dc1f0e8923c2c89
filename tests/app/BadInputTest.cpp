// SPDX-License-Identifier: MIT
// Hostile input to the built executable: every case ends with the exit code
// it must (2 for bad input, 1 for a failing environment), one line on stderr
// naming what is wrong, and outputs that are whole or left as they were. The
// inputs are made here (a scene 5,000 objects deep is a few lines of code).
#include "support/TempDirectory.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace tileback {
namespace {

using platform::testing::FileBytes;
using platform::testing::PutFile;
using platform::testing::TempDirectory;
namespace fs = std::filesystem;

// Runs the built game as a child process and judges it by its exit code, its output and the files
// it leaves. One test walks a table of cases: each makes its input files in a fresh directory,
// returns the arguments, and may check the files after the run. The other forks the game itself,
// kills it while it saves screenshots and looks at what remains. Both take their paths from the
// BadInput fixture, whose current directory is shared state: a case's directory must be chosen
// before its files are made.
const std::string kExe = TILEBACK_BINARY_DIR "/tileback";
const std::string kScenes = TILEBACK_SOURCE_DIR "/scenes-data";

// The exit code stays -1, which no case expects, when the pipe cannot be opened or the shell does
// not exit normally.
struct Outcome {
    int exitCode = -1;
    std::string output;
};

// Runs a shell command with stderr joined to stdout; a run that does not end
// within a minute is stopped and reads as exit code 124.
Outcome RunShell(const std::string& command) {
    Outcome out;
    // The timeout covers only the first simple command, so anything needing shell builtins has to
    // come wrapped in its own sh -c. popen's shell also expands substitutions such as $(printf
    // ...) in the arguments.
    FILE* pipe = popen(("timeout 60 " + command + " 2>&1").c_str(), "r");
    if (!pipe) {
        return out;
    }
    std::array<char, 4096> buffer{};
    std::size_t n = 0;
    // Reading to the end before pclose keeps a talkative child from blocking on a full pipe.
    // Appending by count keeps zero bytes in the output.
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
        out.output.append(buffer.data(), n);
    }
    const int status = pclose(pipe);
    out.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

// Makes one shell word in which nothing is expanded; `s` must hold no single quote itself.
std::string Quote(const std::string& s) {
    return "'" + s + "'";
}

// A whole PNG: it decodes, at the headless size.
bool IsWholePng(const std::string& path) {
    SDL_Surface* s = IMG_Load(path.c_str());
    if (!s) {
        return false;
    }
    const bool ok = s->w == 540 && s->h == 960;
    SDL_FreeSurface(s);
    return ok;
}

std::vector<std::string> Names(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) {
        names.push_back(e.path().filename().string());
    }
    // Directory iteration has no fixed order, so sorting lets callers compare the result with a
    // written list.
    std::sort(names.begin(), names.end());
    return names;
}

// A scene file nesting `depth` objects, each the only child of the one before.
std::string DeepChildren(int depth) {
    // Each object adds two levels, itself and its "children" array, on top of the two of the root
    // object and "objects". Depth 31 therefore gives 2 + 2 * 31 = 64 levels, exactly the limit the
    // cases expect, and depth 32 would give 66.
    std::string s = "{\"objects\": [";
    for (int i = 0; i < depth; ++i) {
        s += "{\"name\": \"a\", \"children\": [";
    }
    for (int i = 0; i < depth; ++i) {
        s += "]}";
    }
    return s + "]}";
}

// One object whose position is an array `depth` deep.
std::string DeepValue(int depth) {
    // The value is brackets alone: depth 2 writes [[]]. The nesting then comes from a field's
    // value rather than from child objects.
    return "{\"objects\": [{\"name\": \"X\", \"position\": " + std::string(depth, '[') +
           std::string(depth, ']') + "}]}";
}

// A canvas holding one widget, for binding cycles a tap sets off.
std::string OneWidget(const std::string& name, const std::string& components) {
    // The widget's path is "Canvas/" plus `name`, which the bindings in `components` must spell to
    // reach the widget itself. `components` is JSON text for one or more further components,
    // without a trailing comma.
    return R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "RectTransform"}],
      "children": [{"name": ")" +
           name + R"(", "components": [{"type": "RectTransform", "sizeDelta": [400, 200]},
        {"type": "Image"}, )" +
           components + "]}]}]}";
}

// Gives both tests a temporary directory and helpers that make files in it. Everything is written
// under the current case's directory, so the shipped scenes are never changed.
class BadInput : public ::testing::Test {
public:
    // A copy of the shipped scenes with `from` replaced by `to` (once) in `file`.
    std::string ScenesWith(const std::string& file, const std::string& from,
                           const std::string& to) {
        // Call this at most once per case: a second copy onto the same files would throw, because
        // no overwrite option is given.
        const fs::path scenes = case_ / "scenes";
        fs::copy(kScenes, scenes, fs::copy_options::recursive);
        std::string text = FileBytes(scenes / file);
        const auto at = text.find(from);
        // A scene that no longer contains `from` fails the test here, instead of letting the case
        // run on unchanged data. Only the first occurrence is replaced.
        EXPECT_NE(at, std::string::npos) << from << " is not in " << file;
        if (at != std::string::npos) {
            text.replace(at, from.size(), to);
        }
        PutFile(scenes / file, text);
        return scenes.string();
    }
    // A scenes directory holding only `file` with `text`.
    std::string ScenesOf(const std::string& file, const std::string& text) {
        // A different directory name from the one ScenesWith uses, so that the two never mix their
        // files.
        const fs::path scenes = case_ / "own-scenes";
        PutFile(scenes / file, text);
        return scenes.string();
    }
    std::string Path(const std::string& name) const { return (case_ / name).string(); }
    const fs::path& CaseDir() const { return case_; }
    // Gives each case a fresh directory of its own.
    void NextCase() {
        // The counter is raised first, so the directories are case1, case2 and so on. With no
        // sharing, a check may compare the directory's whole listing.
        case_ = dir_.Path() / ("case" + std::to_string(++cases_));
        fs::create_directories(case_);
    }

    TempDirectory dir_{"tileback-bad-input"};
    // Initialised from dir_, which must therefore be declared before it. A test that never calls
    // NextCase works in the temporary directory itself.
    fs::path case_ = dir_.Path();
    int cases_ = 0;
};

// One row of the table. `check` comes last so that a row may leave it out; it is then an empty
// function, which the loop tests for before calling.
struct Case {
    const char* what;
    // The command after the executable's name, given the fixture to make files in.
    std::function<std::string(BadInput&)> args;
    int exitCode;
    // What the one line of stderr must contain; empty: stderr stays empty.
    std::string line;
    // Checks on the files written, after the run.
    std::function<void(BadInput&)> check;
};

TEST_F(BadInput, EachEndsAsOneLineAndTheRightExitCodeWithOutputsWholeOrAsTheyWere) {
    // Begins with a space because it is appended straight after a path. Lambdas that use it
    // capture by reference, which holds because they run within this test.
    const std::string main = " --headless --scene Main --seconds 0.5";
    const Case cases[] = {
        // Numbers where they enter.
        {"an infinite time limit", [](BadInput&) { return "--headless --time-limit inf"; }, 2,
         "tileback: --time-limit: expected a number, got \"inf\""},
        {"a language the game does not speak", [](BadInput&) { return "--headless --lang de"; },
         2, "tileback: --lang: expected en or ja, got \"de\""},
        {"a time limit past a day", [](BadInput&) { return "--headless --time-limit 1e39"; }, 2,
         "tileback: --time-limit: must be more than 0 and at most 86400"},
        {"a step of not a number", [](BadInput&) { return "--headless --dt nan"; }, 2,
         "tileback: --dt: expected a number, got \"nan\""},
        {"a scene's time limit of 1e39",
         [&](BadInput& f) {
             // 1e39 is a valid JSON number and a finite double, but lies above the largest float,
             // about 3.4e38. The expected message names the field's range.
             return "--scenes-dir " +
                    f.ScenesWith("Main.json", "\"timeLimit\": 60", "\"timeLimit\": 1e39") + main;
         },
         2, "component TimeKeeper: field \"timeLimit\": expected a number from 0 to 86400"},
        {"a bound argument of nan for a float method",
         [&](BadInput& f) {
             // The replacement puts an "arg" beside the first SetValue binding in the scene. Its
             // value is text, so this JSON is valid and the refusal has to come from reading the
             // argument as a number.
             return "--scenes-dir " +
                    f.ScenesWith("Main.json", "\"method\": \"SetValue\"",
                                 "\"method\": \"SetValue\", \"arg\": \"nan\"") +
                    main;
         },
         2,
         "field \"onValueChanged\": \"arg\": SetValue takes a number from -1000000 to 1000000, got "
         "\"nan\""},
        {"a bound argument of abc for a float method",
         [&](BadInput& f) {
             return "--scenes-dir " +
                    f.ScenesWith("Main.json", "\"method\": \"SetValue\"",
                                 "\"method\": \"SetValue\", \"arg\": \"abc\"") +
                    main;
         },
         2, "SetValue takes a number from -1000000 to 1000000, got \"abc\""},
        {"a chain length of 3000 from a menu button",
         [](BadInput& f) {
             return "--scenes-dir " +
                    f.ScenesWith("Title.json", "\"arg\": \"4\"", "\"arg\": \"3000\"") +
                    " --headless --scene Title --frames 2";
         },
         2,
         "field \"onClick\": \"arg\" \"3000\" of OnClickChainButton: Chain must be a whole number "
         "from 3 to 20"},
        {"a back number of 7 from a menu button, playable but not on the menu",
         [](BadInput& f) {
             // 7 lies within the 3000 case's kind of check for whole numbers, but the menu takes
             // only 2 to 4, so this row tests the narrower rule.
             return "--scenes-dir " +
                    f.ScenesWith("Title.json", "\"arg\": \"2\"", "\"arg\": \"7\"") +
                    " --headless --scene Title --frames 2";
         },
         2, "\"arg\" \"7\" of OnClickNumButton: BackNum on the menu is one of 2 to 4"},
        {"a 1e400 in a scene file",
         [](BadInput& f) {
             // The line breaks place the number on the third line, which the expected "Big.json:3"
             // depends on. 1e400 is beyond the largest double, about 1.8e308, so the JSON parser
             // itself refuses it.
             return "--scenes-dir " +
                    f.ScenesOf("Big.json", "{\n\"objects\": [\n{\"name\": \"X\", \"position\": "
                                           "[1e400, 0, 0]}]}") +
                    " --headless --scene Big --frames 1";
         },
         2, "Big.json:3: not valid JSON: number overflow parsing '1e400'"},
        {"--set with invalid UTF-8",
         [](BadInput&) { return "--headless --set \"$(printf 'Name=\\377')\""; }, 2,
         "tileback: --set: KEY=VALUE must be UTF-8 text, got \"Name=\\xFF\""},

        // Scene data bounded.
        {"a scene 5,000 objects deep",
         [](BadInput& f) {
             return "--scenes-dir " + f.ScenesOf("Deep.json", DeepChildren(5000)) +
                    " --headless --scene Deep --frames 1";
         },
         2, "Deep.json:1: nested deeper than 64 levels of arrays and objects"},
        {"a scene 30,000 objects deep",
         [](BadInput& f) {
             return "--scenes-dir " + f.ScenesOf("Deep.json", DeepChildren(30000)) +
                    " --headless --scene Deep --frames 1";
         },
         2, "Deep.json:1: nested deeper than 64 levels"},
        {"a value 100,000 arrays deep",
         [](BadInput& f) {
             return "--scenes-dir " + f.ScenesOf("Deep.json", DeepValue(100000)) +
                    " --headless --scene Deep --frames 1";
         },
         2, "Deep.json:1: nested deeper than 64 levels"},
        {"a scene 31 objects deep, within the limits",
         [](BadInput& f) {
             // The accepted side of the limit: 31 objects make exactly 64 levels, so the run must
             // succeed and print nothing.
             return "--scenes-dir " + f.ScenesOf("Deep.json", DeepChildren(31)) +
                    " --headless --scene Deep --frames 1";
         },
         0, ""},
        {"a button whose click clicks itself",
         [](BadInput& f) {
             // The tap at 0.1 s starts the cycle. No frame or time limit is passed, so a run that
             // did not stop on the cycle would go on until the shell timeout and read as 124.
             PutFile(f.Path("tap.txt"), "0.1 tap Loop\n");
             return "--scenes-dir " +
                    f.ScenesOf(
                        "Loop.json",
                        OneWidget(
                            "Loop",
                            R"({"type": "Button", "onClick": {"target": "@Canvas/Loop", "method": "Click"}})")) +
                    " --headless --scene Loop --script " + f.Path("tap.txt");
         },
         2,
         "Loop.json: Canvas/Loop: component Button: field \"onClick\": Click of \"Canvas/Loop\" "
         "calls back into this binding before it returns (a cycle of bindings)"},
        {"a slider whose value change sets its own value",
         [](BadInput& f) {
             // Here the loop goes through a value change rather than a click: the tap changes the
             // slider, and its binding calls SetValue on the same slider.
             PutFile(f.Path("tap.txt"), "0.1 tap Spin\n");
             return "--scenes-dir " +
                    f.ScenesOf(
                        "Spin.json",
                        OneWidget(
                            "Spin",
                            R"({"type": "Slider", "onValueChanged": {"target": "@Canvas/Spin", "method": "SetValue", "arg": "0.25"}})")) +
                    " --headless --scene Spin --script " + f.Path("tap.txt");
         },
         2,
         "Spin.json: Canvas/Spin: component Slider: field \"onValueChanged\": SetValue of "
         "\"Canvas/Spin\" calls back into this binding"},

        // Scripts.
        {"a script line at time nan",
         [](BadInput& f) {
             PutFile(f.Path("s.txt"), "nan key Escape\n");
             return "--headless --script " + f.Path("s.txt");
         },
         2, "s.txt:1: the time must be from 0 to 1000000 s, got \"nan\""},
        {"a script coordinate of nan",
         [](BadInput& f) {
             PutFile(f.Path("s.txt"), "0.1 down 1 nan 5\n");
             return "--headless --script " + f.Path("s.txt");
         },
         2, "s.txt:1: down: pixel coordinates must be from -100000 to 100000, got \"nan 5\""},
        {"a finger number of 1e19",
         [](BadInput& f) {
             // The leading comment line moves the bad line to the second place, so "s.txt:2" also
             // shows that comment lines are counted. 1e19 is past the 32-bit maximum and the
             // signed 64-bit one as well.
             PutFile(f.Path("s.txt"), "# fingers\n0.1 down 1e19 5 5\n");
             return "--headless --script " + f.Path("s.txt");
         },
         2, "s.txt:2: down: a finger number must be at most 2147483647, got \"1e19\""},
        {"a script that is not UTF-8",
         [](BadInput& f) {
             // The byte C3 opens a two-byte UTF-8 sequence, and 28 is a plain "(" rather than a
             // continuation byte, so the pair is malformed.
             PutFile(f.Path("s.txt"), "0.1 text \xC3\x28\n");
             return "--headless --script " + f.Path("s.txt");
         },
         2, "s.txt:1: not UTF-8 text"},

        // Reads bounded.
        {"a script that is a directory",
         [](BadInput& f) {
             fs::create_directories(f.Path("dir"));
             return "--headless --script " + f.Path("dir");
         },
         2, "dir: cannot be read: it is a directory"},
        {"a script that is /dev/zero", [](BadInput&) { return "--headless --script /dev/zero"; }, 2,
         "tileback: /dev/zero: cannot be read: it is not a regular file"},
        {"a script that is a FIFO",
         [](BadInput& f) {
             ::mkfifo(f.Path("fifo").c_str(), 0600);
             // Opening a FIFO for reading normally waits for a writer, and none ever comes. A game
             // that simply opened it would hang until the timeout, and the exit code would be 124
             // instead of 2.
             return "--headless --script " + f.Path("fifo");
         },
         2, "fifo: cannot be read: it is not a regular file"},
        {"a 100 MB script",
         [](BadInput& f) {
             PutFile(f.Path("big.txt"), "");
             // Growing an empty file gives 100 * 1048576 bytes of zeros without writing them out
             // here, a hundred times the limit in the message.
             fs::resize_file(f.Path("big.txt"), 100u << 20);
             return "--headless --script " + f.Path("big.txt");
         },
         2, "big.txt: cannot be read: it is larger than 1048576 bytes"},
        {"a scene file that is a FIFO",
         [](BadInput& f) {
             // Other.json is only filler that brings the scenes directory into being, so that the
             // FIFO can be made inside it; the scene asked for is Fifo.
             const std::string scenes = f.ScenesOf("Other.json", "{\"objects\": []}");
             ::mkfifo((scenes + "/Fifo.json").c_str(), 0600);
             return "--scenes-dir " + scenes + " --headless --scene Fifo --frames 1";
         },
         2, "Fifo.json: cannot be read: it is not a regular file"},
        {"a scene file that is /dev/zero",
         [](BadInput& f) {
             const std::string scenes = f.ScenesOf("Other.json", "{\"objects\": []}");
             // The link has an ordinary scene name, so the expected refusal depends on what it
             // points to and not on its path.
             fs::create_symlink("/dev/zero", scenes + "/Zero.json");
             return "--scenes-dir " + scenes + " --headless --scene Zero --frames 1";
         },
         2, "Zero.json: cannot be read: it is not a regular file"},

        // Writes whole or reported.
        {"a trace to /dev/full", [&](BadInput&) { return "--trace /dev/full" + main; }, 1,
         "tileback: --trace /dev/full: cannot be written: No space left on device"},
        {"a trace on a full disk",
         [&](BadInput& f) {
             // ulimit is a shell builtin, so the command needs its own shell, and the limit of one
             // block binds only that shell and the game it becomes through exec. The arguments
             // begin with "sh -c", which tells the loop below not to put the executable in front.
             return "sh -c " + Quote("ulimit -f 1; exec " + kExe + " --trace " + f.Path("t.jsonl") +
                                     " --headless --scene Main --seconds 3");
         },
         1, "t.jsonl: cannot be written: File too large"},
        {"a screenshot to /dev/full",
         [](BadInput&) { return "--headless --screenshot /dev/full --at 0"; }, 2,
         "tileback: --screenshot /dev/full: it is not a regular file"},
        {"a screenshot on a full disk",
         [&](BadInput& f) {
             // An earlier file under the same name lets the check tell a failed save that left it
             // alone from one that truncated it.
             PutFile(f.Path("shot.png"), "old");
             return "sh -c " +
                    Quote("ulimit -f 8; exec " + kExe + " --headless --scene Main --screenshot " +
                          f.Path("shot.png") + " --at 0.1");
         },
         1, "shot.png: cannot be written: File too large",
         [](BadInput& f) {
             // The old bytes must still be there, and the listing of the directory shows that no
             // temporary file stays behind after the failed write.
             EXPECT_EQ(FileBytes(f.Path("shot.png")), "old");
             EXPECT_EQ(Names(f.CaseDir()), std::vector<std::string>{"shot.png"});
         }},
        {"a screenshot into a missing directory",
         [&](BadInput& f) {
             return "--headless --screenshot " + f.Path("none/shot.png") + " --at 0";
         },
         2, "none/shot.png: no directory"},
        {"a screenshot over a directory",
         [&](BadInput& f) {
             fs::create_directories(f.Path("shot.png"));
             return "--headless --screenshot " + f.Path("shot.png") + " --at 0";
         },
         2, "shot.png: it is a directory"},
        {"a trace into a missing directory",
         [&](BadInput& f) { return "--trace " + f.Path("none/t.jsonl") + main; }, 2,
         "none/t.jsonl: cannot be written: No such file or directory"},
        {"a screenshot replacing an old one",
         [&](BadInput& f) {
             // The successful counterpart of the full disk case: the old text must give way to a
             // PNG that decodes, again with nothing beside it.
             PutFile(f.Path("shot.png"), "old");
             return "--headless --scene Main --screenshot " + f.Path("shot.png") + " --at 0.1";
         },
         0, "",
         [](BadInput& f) {
             EXPECT_TRUE(IsWholePng(f.Path("shot.png"))) << IMG_GetError();
             EXPECT_EQ(Names(f.CaseDir()), std::vector<std::string>{"shot.png"});
         }},
    };
    // A write past the file size limit then fails as on a full disk, rather
    // than killing the writer; children inherit the ignored signal.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    // The checks in this loop do not leave the test, so one failing case neither hides the later
    // ones nor skips restoring the signal handler.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Must come before c.args, which writes the case's files into the directory chosen here.
        NextCase();
        std::string args = c.args(*this);
        // rfind with position 0 can match only at the start, so this tests for a prefix. Arguments
        // starting with "sh -c" are a whole command already.
        const std::string command = args.rfind("sh -c", 0) == 0 ? args : kExe + " " + args;
        const Outcome run = RunShell(command);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        if (c.line.empty()) {
            EXPECT_EQ(run.output, "");
        } else {
            EXPECT_EQ(run.output.rfind("tileback: ", 0), 0u) << run.output;
            // Exactly one newline, together with the next check that it is the last character,
            // means exactly one complete line.
            EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
            EXPECT_FALSE(run.output.empty() || run.output.back() != '\n') << run.output;
            EXPECT_NE(run.output.find(c.line), std::string::npos) << run.output;
            // A message can contain the expected text and still be reported as an internal error;
            // that does not count as a proper refusal.
            EXPECT_EQ(run.output.find("internal error"), std::string::npos) << run.output;
        }
        if (c.check) {
            c.check(*this);
        }
    }
    std::signal(SIGXFSZ, previous);
}

// Killed at any moment while it saves screenshots, the game leaves only whole
// PNGs under their names (and perhaps one temporary file beside them). Each
// kill waits until the game has saved some screenshots (however long its start
// took), then comes somewhere within the time two more take, as measured from
// the saves seen so far: a slow or loaded machine (a sanitizer build on two
// busy cores) still sees kills inside and between saves, early and late in the
// run.
TEST_F(BadInput, AKillWhileScreenshotsAreWrittenLeavesOnlyWholeFiles) {
    // More shots than the largest wait of 40 saves, so the game still has screenshots to write
    // when the last kill falls due.
    constexpr int kShots = 60;
    std::string args = " --headless --scene Main";
    for (int i = 0; i < kShots; ++i) {
        // The shots are 0.05 s apart in the game's time, from 0 for the first to 2.95 s for the
        // last.
        args += " --screenshot " + Path("shot" + std::to_string(i) + ".png") + " --at " +
                std::to_string(0.05 * i);
    }
    // Counts finished names only, by leaving out those with ".tmp." in them. It does not decode
    // the files; that is done after the kill, when nothing writes to them any more.
    const auto saved = [&] {
        int whole = 0;
        for (const std::string& name : Names(CaseDir())) {
            whole += name.find(".tmp.") == std::string::npos ? 1 : 0;
        }
        return whole;
    };
    // The fixed seed repeats the same random sequence in each run, though the delays still vary
    // with the measured save time.
    std::mt19937 random(20240612);
    for (int savesFirst : {2, 20, 40}) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The shell replaces itself with the game through exec, so `child` is the game's own
        // process and the kill reaches it directly. If the shell cannot be started, _exit leaves
        // without running the test's cleanup in the forked copy, which would delete the parent's
        // temporary directory.
        if (child == 0) {
            ::execl("/bin/sh", "sh", "-c", ("exec " + kExe + args + " 2>/dev/null").c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // The saves are counted from the first one seen until `savesFirst`
        // are there; the limit only ends a wait for a game that stopped saving.
        using Clock = std::chrono::steady_clock;
        const auto limit = Clock::now() + std::chrono::minutes(2);
        int firstSeen = 0;
        Clock::time_point firstSeenAt;
        int count = 0;
        bool ended = false;
        while (!ended && Clock::now() < limit) {
            count = saved();
            // The first poll that finds a file may find several, so the count at that moment is
            // kept as the base for the average.
            if (firstSeen == 0 && count > 0) {
                firstSeen = count;
                firstSeenAt = Clock::now();
            }
            // At least one save after the first sighting is needed, because the average divides by
            // that difference. If the first poll already sees 3 files and 2 are wanted, the wait
            // goes on until there are 4.
            if (count >= savesFirst && count > firstSeen) {
                break;
            }
            // With WNOHANG the call returns 0 while the game runs and its process number once it
            // has ended. That also reaps it, so `ended` must then keep the code below from
            // signalling a number no longer ours.
            ended = ::waitpid(child, nullptr, WNOHANG) == child;
            ::usleep(500);
        }
        // The loop can also stop because the game ended or the limit passed, so the condition is
        // worked out again here.
        const bool due = !ended && count >= savesFirst && count > firstSeen;
        long delay = 0;
        if (due) {
            // If 1 file was first seen and 3 are there 40,000 us later, a save takes 40,000 / 2 =
            // 20,000 us and the kill comes 0 to 40,000 us from now. The floor of 1 keeps the range
            // from shrinking to zero alone.
            const auto saveMicros = std::max<long>(
                1, std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - firstSeenAt)
                           .count() /
                       (count - firstSeen));
            delay = std::uniform_int_distribution<long>(0, 2 * saveMicros)(random);
            ::usleep(static_cast<useconds_t>(delay));
        }
        if (!ended) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
        // Asserted only after the kill and the wait, so that a failure here leaves no game
        // running.
        ASSERT_TRUE(due) << (ended ? "the game ended after " : "no more screenshots after ")
                         << count << " of them";
        int temporary = 0;
        for (const std::string& name : Names(CaseDir())) {
            if (name.find(".tmp.") != std::string::npos) {
                ++temporary;
                continue;
            }
            EXPECT_TRUE(IsWholePng(Path(name)))
                << name << " after " << savesFirst << " saves and " << delay << " us";
        }
        EXPECT_LE(temporary, 1) << "after " << savesFirst << " saves and " << delay << " us";
        // Files left over would be counted as saves in the next round and set off its kill too
        // early. Names returns a finished list, so removing files while walking it disturbs
        // nothing.
        for (const std::string& name : Names(CaseDir())) {
            fs::remove(Path(name));
        }
    }
}

} // namespace
} // namespace tileback
