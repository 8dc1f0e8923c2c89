// SPDX-License-Identifier: MIT
#include "app/Options.h"

#include "config/BuildConfig.h"

#include "platform/core/ParseDecimal.h"
#include "platform/core/ParseInt.h"
#include "platform/core/Utf8Check.h"
#include "play/TimeKeeper.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <limits>
#include <sstream>
#include <string_view>
#include <system_error>
#include <tuple>

namespace tileback {

namespace {

// Text from the command line as a message may show it: valid UTF-8 (else
// its bytes as \xHH), cut short.
std::string Shown(const std::string& text) {
    // The cut comes before the UTF-8 check, so only the 80 bytes shown decide how they are
    // written. If a multibyte character is split at the cut, the head is no longer valid and each
    // of its bytes from 0x80 up appears as \xHH.
    constexpr std::size_t kShown = 80;
    const std::string head = text.substr(0, kShown);
    const bool utf8 = platform::IsUtf8(head);
    std::string out;
    for (const char ch : head) {
        const auto c = static_cast<unsigned char>(ch);
        // Control bytes are escaped even in valid UTF-8, so a newline or an escape sequence in an
        // argument can't break up the message on a terminal. A tab, 0x09, becomes \x09: the high
        // four bits pick the first digit, the low four the second.
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && !utf8)) {
            const char* hex = "0123456789ABCDEF";
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += ch;
        }
    }
    // The size of the whole text, not of `out`, decides on the dots: escapes can make `out` longer
    // than 80 characters although nothing was cut.
    return text.size() > kShown ? out + "..." : out;
}

double Number(const std::string& option, const std::string& text) {
    const std::optional<double> v = platform::ParseDecimal(text);
    // Infinity and NaN are turned away here, so the range checks that follow in ParseOptions
    // compare finite numbers only.
    if (!v || !std::isfinite(*v)) {
        throw OptionError(option + ": expected a number, got \"" + Shown(text) + "\"");
    }
    return *v;
}

// A whole number from 0 to `max`; "-0" is 0 too.
std::int64_t Whole(const std::string& option, const std::string& text, std::int64_t max) {
    // The sign is let through only so that "-0" can be read; "-5" is parsed too but lies below the
    // range's 0 and gives no value.
    const auto v = platform::ParseInt(text, {0, max}, platform::Sign::MinusAllowed);
    if (!v) {
        throw OptionError(option + ": expected a whole number from 0 to " + std::to_string(max) +
                          ", got \"" + Shown(text) + "\"");
    }
    return *v;
}

// `v` if it lies within [min, max] (above min alone when `aboveMin`).
double Within(const std::string& option, double v, double min, double max, bool aboveMin) {
    // The upper end is always included; only the lower one can be left out. With min 0 and max 1,
    // a 0 passes for --seconds-like ranges but not when `aboveMin` is set, as for --dt.
    const bool ok = (aboveMin ? v > min : v >= min) && v <= max;
    if (!ok) {
        auto number = [](double d) {
            std::ostringstream out;
            // Whole limits are printed without decimals and others with three. `fixed` keeps a
            // limit such as 1e6 readable as 1000000 instead of an exponent.
            out << std::fixed << std::setprecision(d == std::floor(d) ? 0 : 3) << d;
            return out.str();
        };
        throw OptionError(option + ": must be " + (aboveMin ? "more than " : "from ") +
                          number(min) + (aboveMin ? " and at most " : " to ") + number(max));
    }
    return v;
}

// "WxH" in pixels, each side 1 to 16384.
std::pair<int, int> Size(const std::string& text) {
    constexpr auto kMinus = platform::Sign::MinusAllowed;
    // Whether a side is written as a number, in range or not: signed digits,
    // or digits too many for 64 bits with anything after them, which --size
    // has always called too large rather than malformed.
    const auto isNumber = [](std::string_view side) {
        // Plain digits count as a number whatever their value, so "0" or "99999" gets the message
        // about the range, not the one about the form.
        if (platform::IsDecimal(side, kMinus)) {
            return true;
        }
        // The leading digits, with a minus sign if there is one. When nothing but digits follows,
        // find_first_not_of gives npos and substr takes the whole side.
        const std::string_view lead =
            side.substr(0, side.find_first_not_of("0123456789", side.starts_with('-') ? 1 : 0));
        // True only for a lead that is well formed and yet doesn't fit 64 bits.
        // "99999999999999999999px" has such a lead and is called too large; "100px" has the lead
        // 100, which fits, so it is malformed.
        return platform::IsDecimal(lead, kMinus) &&
               !platform::ParseInt(lead, platform::IntRange::Of<std::int64_t>(), kMinus);
    };
    // The first 'x' divides the sides, and later ones stay in the height: "10x20x30" gives "10"
    // and "20x30", and the second is no number.
    const auto x = text.find('x');
    const std::string_view all = text;
    const std::string_view w = all.substr(0, x);
    // Without the test for npos, npos + 1 would wrap to 0 and the height would be the whole text
    // again, so that "540" would pass as 540x540.
    const std::string_view h = x == std::string::npos ? std::string_view() : all.substr(x + 1);
    // The form is checked before the range, because ParseInt gives no value for either failure and
    // couldn't tell which message fits.
    if (!isNumber(w) || !isNumber(h)) {
        throw OptionError("--size: expected WIDTHxHEIGHT in pixels, such as 1080x1920, got \"" +
                          text + "\"");
    }
    constexpr platform::IntRange kSide{1, 16384};
    const auto width = platform::ParseInt(w, kSide, kMinus);
    const auto height = platform::ParseInt(h, kSide, kMinus);
    if (!width || !height) {
        throw OptionError("--size: width and height must be 1 to 16384 pixels, got \"" + text +
                          "\"");
    }
    // Both values are at most 16384 by now, so narrowing them to int loses nothing.
    return {static_cast<int>(*width), static_cast<int>(*height)};
}

} // namespace

// Walks the arguments once, left to right, and throws at the first bad one. A repeated option
// overwrites its earlier value, except --set and --screenshot, which add to a list. Rules between
// options wait until the loop is over, so their order on the command line doesn't matter to them.
Options ParseOptions(const std::vector<std::string>& args) {
    Options o;
    // Declared outside the loop because `value` moves it on when an option takes the next
    // argument.
    std::size_t i = 0;
    // The value of an option: "--name=value" or the next argument.
    auto value = [&](const std::string& name,
                     const std::optional<std::string>& inline_) -> std::string {
        if (inline_) {
            return *inline_;
        }
        // At this point `i` is still the option's own index, so the value would be at i + 1. An
        // option that stands last has none.
        if (i + 1 >= args.size()) {
            throw OptionError(name + ": needs a value");
        }
        // Steps onto the value, and the loop's own ++i then steps past it. For "--seed 7
        // --headless", `i` goes from 0 to 1 here and to 2 in the loop. The next argument is taken
        // whatever it looks like, even if it begins with "--".
        return args[++i];
    };
    // An empty path would name no place at all (or, for the data directory,
    // quietly the player's own): refused.
    auto nonEmpty = [](const std::string& name, std::string text, const char* what) {
        if (text.empty()) {
            throw OptionError(name + ": needs " + what + ", got an empty value");
        }
        return text;
    };
    // True from a --screenshot until its --at. It keeps the two in pairs, and while it is true
    // `screenshots` has a last entry to fill in.
    bool awaitingAt = false;
    for (; i < args.size(); ++i) {
        std::string arg = args[i];
        std::optional<std::string> inline_;
        // Only arguments that begin with "--" are split, and only at the first '=', so "--set=A=B"
        // becomes "--set" with the value "A=B". "--trace=" has an inline value that is empty,
        // which is not the same as having none: it doesn't take the next argument.
        if (auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            // The value has to be copied out before the next line shortens `arg` to the bare name.
            inline_ = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
        }
        if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--version") {
            o.version = true;
        } else if (arg == "--scene") {
            o.scene = value(arg, inline_);
            if (o.scene.empty()) {
                throw OptionError("--scene: needs a scene name");
            }
        } else if (arg == "--set") {
            const std::string kv = value(arg, inline_);
            // The key ends at the first '=', so the value may hold more of them or be empty:
            // "A=B=C" stores A with "B=C", and "A=" stores A with "". Only an empty key is
            // refused.
            const auto eq = kv.find('=');
            if (eq == std::string::npos || eq == 0) {
                throw OptionError("--set: expected KEY=VALUE, got \"" + Shown(kv) + "\"");
            }
            // Both halves are checked at once: splitting at an ASCII '=' can't cut a UTF-8
            // character, so each half is valid if the whole is.
            if (!platform::IsUtf8(kv)) {
                throw OptionError("--set: KEY=VALUE must be UTF-8 text, got \"" + Shown(kv) + "\"");
            }
            o.sets.emplace_back(kv.substr(0, eq), kv.substr(eq + 1));
        } else if (arg == "--lang") {
            const std::string lang = value(arg, inline_);
            // Checked before it is stored, so `lang`, when set, is one of these two.
            if (lang != "en" && lang != "ja") {
                throw OptionError("--lang: expected en or ja, got \"" + Shown(lang) + "\"");
            }
            o.lang = lang;
        } else if (arg == "--base-url") {
            o.baseUrl = value(arg, inline_);
        } else if (arg == "--data-dir") {
            o.dataDir = nonEmpty(arg, value(arg, inline_), "a directory");
        } else if (arg == "--scenes-dir") {
            o.scenesDir = nonEmpty(arg, value(arg, inline_), "a directory");
        } else if (arg == "--headless") {
            // Without this, "--headless=0" would turn headless on, since the value would be
            // ignored.
            if (inline_) {
                throw OptionError("--headless: takes no value");
            }
            o.headless = true;
        } else if (arg == "--dt") {
            // The calls work from the inside out: `value` fetches the text, Number parses it and
            // Within checks the range. Zero is refused, as a step of no length would never move
            // time on.
            o.dt = Within(arg, Number(arg, value(arg, inline_)), 0.0, kMaxDt, true);
        } else if (arg == "--seed") {
            // The range stops at the largest signed 64-bit value, 9223372036854775807, so the cast
            // to unsigned keeps each accepted seed as it was typed.
            o.seed = static_cast<std::uint64_t>(
                Whole(arg, value(arg, inline_), std::numeric_limits<std::int64_t>::max()));
        } else if (arg == "--seconds") {
            // Zero is allowed here, unlike for --dt.
            o.seconds = Within(arg, Number(arg, value(arg, inline_)), 0.0, kMaxSeconds, false);
        } else if (arg == "--frames") {
            o.frames = Whole(arg, value(arg, inline_), kMaxFrames);
        } else if (arg == "--script") {
            o.script = value(arg, inline_);
        } else if (arg == "--autoplay") {
            // Only "--autoplay=SKILL" carries a value, so "--autoplay --seconds 5" reads as meant.
            const double skill = inline_ ? Number(arg, *inline_) : 1.0;
            // Written as a negation so that whatever doesn't compare as inside the range fails.
            // The default 1.0 passes, so a failure means that an inline value was given and can be
            // shown.
            if (!(skill >= 0.0 && skill <= 1.0)) {
                throw OptionError("--autoplay: skill must be between 0 and 1, got \"" +
                                  Shown(inline_.value_or("")) + "\"");
            }
            o.autoplay = static_cast<float>(skill);
        } else if (arg == "--trace") {
            o.trace = nonEmpty(arg, value(arg, inline_), "a file");
        } else if (arg == "--screenshot") {
            // A second --screenshot before the first one's --at would leave the first without a
            // time, so it is refused and the message names the earlier file.
            if (awaitingAt) {
                throw OptionError("--screenshot " + o.screenshots.back().file +
                                  ": needs --at S after it");
            }
            // The time 0.0 only holds the place until --at overwrites it; the checks on
            // `awaitingAt` keep an entry from leaving this function with the time unset.
            o.screenshots.push_back({nonEmpty(arg, value(arg, inline_), "a file"), 0.0});
            awaitingAt = true;
        } else if (arg == "--at") {
            if (!awaitingAt) {
                throw OptionError("--at: must follow --screenshot FILE");
            }
            // Fills in the latest request. back() is valid because `awaitingAt` is set only after
            // a push. Other options may stand between --screenshot and its --at.
            o.screenshots.back().at =
                Within(arg, Number(arg, value(arg, inline_)), 0.0, kMaxSeconds, false);
            // A second --at after the same --screenshot now fails instead of replacing the first
            // time.
            awaitingAt = false;
        } else if (arg == "--size") {
            std::tie(o.width, o.height) = Size(value(arg, inline_));
        } else if (arg == "--render-threads") {
            // The text is kept in a variable because calling `value` again for the message could
            // take another argument.
            const std::string text = value(arg, inline_);
            const std::int64_t n = Whole(arg, text, 64);
            // Whole accepts 0, so the lower end of 1 is enforced here.
            if (n < 1) {
                throw OptionError("--render-threads: must be 1 to 64, got \"" + Shown(text) + "\"");
            }
            o.renderThreads = static_cast<int>(n);
        } else if (arg == "--replay") {
            // An empty name is stored for now and refused after the loop, as for --export and
            // --import.
            o.replay = value(arg, inline_);
        } else if (arg == "--export") {
            o.exportFile = value(arg, inline_);
        } else if (arg == "--import") {
            o.importFile = value(arg, inline_);
        } else if (arg == "--verify") {
            if (inline_) {
                throw OptionError("--verify: takes no value");
            }
            o.verify = true;
        } else if (arg == "--time-limit") {
            o.timeLimit =
                Within(arg, Number(arg, value(arg, inline_)), 0.0, TimeKeeper::kMaxTimeLimit, true);
        } else {
            // Words without dashes end here too, as there are no positional arguments. For
            // "--foo=1" the message names only "--foo", the value having been split off.
            throw OptionError(Shown(arg) + ": unknown option (see --help)");
        }
    }
    // Catches a --screenshot that is the last one given, which the check inside the loop can't
    // see.
    if (awaitingAt) {
        throw OptionError("--screenshot " + o.screenshots.back().file + ": needs --at S after it");
    }
    // --verify needs both of the others, in whatever order they came.
    if (o.verify && !(o.replay && o.headless)) {
        throw OptionError("--verify: goes with --replay FILE --headless");
    }
    // These checks ask whether an option was given, not whether its file name is filled in, so
    // "--export= --import=x" is reported as a conflict first.
    if (o.exportFile && o.importFile) {
        throw OptionError("--export and --import: one at a time");
    }
    if ((o.exportFile || o.importFile) && o.replay) {
        throw OptionError("--export and --import do not go with --replay");
    }
    // Only one of the two can be set by now, so `exportFile` alone is enough to choose the
    // message.
    if ((o.exportFile && o.exportFile->empty()) || (o.importFile && o.importFile->empty())) {
        throw OptionError(o.exportFile ? "--export: needs a file" : "--import: needs a file");
    }
    if (o.replay && o.replay->empty()) {
        throw OptionError("--replay: needs a file");
    }
    return o;
}

// The defaults and ranges in this text are written out by hand: Title, 540x960 and the rest repeat
// the initial values in Options and the checks in ParseOptions, and have to be changed along with
// them.
std::string Usage() {
    return "usage: tileback [options]\n"
           "  --scene NAME          first scene (default Title)\n"
           "  --set KEY=VALUE       put a value into the scene-shared store (repeatable)\n"
           "  --base-url URL        the ranking server's base URL\n"
           "  --lang en|ja          the texts' language for this run\n"
           "  --data-dir DIR        the persistent data directory\n"
           "  --scenes-dir DIR      where the scene files are\n"
           "  --headless            no window; fixed time step\n"
           "  --dt S                fixed time step (headless default 1/60 s)\n"
           "  --seed N              seed of the random source\n"
           "  --seconds S           stop after S seconds of game time\n"
           "  --frames N            stop after N frames\n"
           "  --script FILE         scripted input (see README, \"Scripted input\")\n"
           "  --autoplay[=SKILL]    a built-in player, SKILL 0 to 1 (default 1)\n"
           "  --trace FILE          JSON Lines of game events\n"
           "  --screenshot FILE --at S   save a PNG of the frame at game time S (repeatable)\n"
           "  --time-limit S        the game's time limit\n"
           "  --export FILE.csv|FILE.json  write the round history there and exit\n"
           "  --import FILE         merge a history exported before (CSV or JSON) and exit\n"
           "  --replay FILE         play a recorded round back (see README, \"Recorded rounds\")\n"
           "  --verify              with --replay FILE --headless: check the round's claimed\n"
           "                        score; exit 0 if it matches, 1 if not, 2 if malformed\n"
           "  --size WxH            window (or headless frame) size in pixels (default 540x960)\n"
           "  --render-threads N    threads drawing each frame (default: one a core, up to 8)\n"
           "  --version             print the version and exit\n"
           "  --help                this text\n";
}

namespace {

// Where the build and the install keep a part of the game's data: `inSource`
// of the source tree or `inBuild` of the build tree for a program in its
// build tree, then `inData` of the installed data, beside the program and in
// the configured prefix.
std::vector<std::filesystem::path> DataPlaces(const char* inSource, const char* inBuild,
                                              const char* inData) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<fs::path> places;
    // Follows the link to the running program's real path, so starting it through a symlink still
    // leads to the folder it lies in. If that fails, only the configured prefix is left to offer.
    const fs::path program = fs::canonical("/proc/self/exe", ec);
    if (!ec) {
        // The weak form accepts a build directory that no longer exists, which is usual for an
        // installed program. Symlinks are resolved on both sides, or the comparison below could
        // miss a match.
        const fs::path buildTree = fs::weakly_canonical(config::kBinaryDir, ec);
        // Compares whole path components, not characters. With the build tree /src/build, the
        // program /src/build/bin/game matches to the end of the tree's path, while
        // /src/build2/game differs at the third component.
        const auto [end, rest] = std::mismatch(buildTree.begin(), buildTree.end(), program.begin(),
                                               program.end());
        if (!ec && end == buildTree.end()) {
            // A caller gives one of the two names and null for the other; `inSource` wins when it
            // is there, and `inBuild` is read only when it is null.
            places.push_back(inSource ? fs::path(config::kSourceDir) / inSource
                                      : fs::path(config::kBinaryDir) / inBuild);
        }
        // Worked out from where the program is now, so an installed tree that was moved as a whole
        // still finds its data.
        places.push_back(program.parent_path() / config::kDataDirFromProgramDir / inData);
    }
    // Added in every case, so the list is never empty. Callers rely on its order, from the most
    // specific place to the most general.
    places.push_back(fs::path(config::kInstalledDataDir) / inData);
    return places;
}

} // namespace

std::vector<std::string> FindFontDirs(const std::string& scenesDir) {
    namespace fs = std::filesystem;
    std::vector<std::string> dirs;
    if (!scenesDir.empty()) {
        // Takes the folder next to the scenes: for /opt/game/scenes-data this is /opt/game/fonts.
        // The path is normalized first so that "." and ".." parts don't mislead parent_path.
        dirs.push_back((fs::path(scenesDir).lexically_normal().parent_path() / "fonts").string());
    }
    // The null asks for the build tree's fonts rather than the source tree's. The folders aren't
    // tested for existence, so the result may name some that aren't there.
    for (const fs::path& dir : DataPlaces(nullptr, "fonts", "fonts")) {
        dirs.push_back(dir.lexically_normal().string());
    }
    return dirs;
}

std::string FindScenesDir(const Options& options) {
    namespace fs = std::filesystem;
    // A folder the user names is returned as it is, without a look at whether it exists, and
    // nothing else is tried in its place.
    if (options.scenesDir) {
        return *options.scenesDir;
    }
#ifdef __EMSCRIPTEN__
    // The page's build preloads the scene files at a fixed place.
    return "/scenes-data";
#else
    std::error_code ec;
    for (const fs::path& dir : DataPlaces("scenes-data", nullptr, "scenes-data")) {
        // With an error code, a place that is missing or can't be examined counts as no directory
        // instead of throwing, and the next one is tried.
        if (fs::is_directory(dir, ec)) {
            return dir.lexically_normal().string();
        }
    }
    // Given this empty string, FindFontDirs leaves out the folder beside the scenes.
    return {};
#endif
}

std::optional<int> ReadCommandLine(const std::string& program, const std::vector<std::string>& args,
                                   Options& options) {
    try {
        // The assignment happens only when parsing succeeds, so after an error `options` holds
        // what the caller passed in. The whole line is parsed before --help is looked at, so a bad
        // option beats --help.
        options = ParseOptions(args);
    } catch (const OptionError& e) {
        std::cerr << program << ": " << e.what() << "\n";
        return 2;
    }
    // With both --help and --version given, only the usage is printed.
    if (options.help) {
        std::cout << Usage();
        return 0;
    }
    if (options.version) {
        std::cout << program << " " << config::kVersion << "\n";
        return 0;
    }
    return std::nullopt;
}

} // namespace tileback
