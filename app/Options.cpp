#include "app/Options.h"

#include "platform/core/ParseDecimal.h"

#include <charconv>
#include <filesystem>
#include <system_error>

namespace tileback {

namespace {

double Number(const std::string& option, const std::string& text) {
    const std::optional<double> v = platform::ParseDecimal(text);
    if (!v) {
        throw OptionError(option + ": expected a number, got \"" + text + "\"");
    }
    return *v;
}

std::int64_t Whole(const std::string& option, const std::string& text) {
    std::int64_t v = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, v);
    if (ec != std::errc() || ptr != end || text.empty() || v < 0) {
        throw OptionError(option + ": expected a whole number of 0 or more, got \"" + text + "\"");
    }
    return v;
}

} // namespace

Options ParseOptions(const std::vector<std::string>& args) {
    Options o;
    std::size_t i = 0;
    // The value of an option: "--name=value" or the next argument.
    auto value = [&](const std::string& name, const std::optional<std::string>& inline_) -> std::string {
        if (inline_) {
            return *inline_;
        }
        if (i + 1 >= args.size()) {
            throw OptionError(name + ": needs a value");
        }
        return args[++i];
    };
    bool awaitingAt = false;
    for (; i < args.size(); ++i) {
        std::string arg = args[i];
        std::optional<std::string> inline_;
        if (auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            inline_ = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
        }
        auto positive = [&](double v) {
            if (!(v > 0.0)) {
                throw OptionError(arg + ": must be more than 0");
            }
            return v;
        };
        auto nonNegative = [&](double v) {
            if (!(v >= 0.0)) {
                throw OptionError(arg + ": must be 0 or more");
            }
            return v;
        };
        if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--scene") {
            o.scene = value(arg, inline_);
            if (o.scene.empty()) {
                throw OptionError("--scene: needs a scene name");
            }
        } else if (arg == "--set") {
            const std::string kv = value(arg, inline_);
            const auto eq = kv.find('=');
            if (eq == std::string::npos || eq == 0) {
                throw OptionError("--set: expected KEY=VALUE, got \"" + kv + "\"");
            }
            o.sets.emplace_back(kv.substr(0, eq), kv.substr(eq + 1));
        } else if (arg == "--base-url") {
            o.baseUrl = value(arg, inline_);
        } else if (arg == "--data-dir") {
            o.dataDir = value(arg, inline_);
        } else if (arg == "--scenes-dir") {
            o.scenesDir = value(arg, inline_);
        } else if (arg == "--headless") {
            if (inline_) {
                throw OptionError("--headless: takes no value");
            }
            o.headless = true;
        } else if (arg == "--dt") {
            o.dt = positive(Number(arg, value(arg, inline_)));
        } else if (arg == "--seed") {
            o.seed = static_cast<std::uint64_t>(Whole(arg, value(arg, inline_)));
        } else if (arg == "--seconds") {
            o.seconds = nonNegative(Number(arg, value(arg, inline_)));
        } else if (arg == "--frames") {
            o.frames = Whole(arg, value(arg, inline_));
        } else if (arg == "--script") {
            o.script = value(arg, inline_);
        } else if (arg == "--autoplay") {
            // Only "--autoplay=SKILL" carries a value, so "--autoplay --seconds 5" reads as meant.
            const double skill = inline_ ? Number(arg, *inline_) : 1.0;
            if (!(skill >= 0.0 && skill <= 1.0)) {
                throw OptionError("--autoplay: skill must be between 0 and 1, got \"" + inline_.value_or("") + "\"");
            }
            o.autoplay = static_cast<float>(skill);
        } else if (arg == "--trace") {
            o.trace = value(arg, inline_);
        } else if (arg == "--screenshot") {
            if (awaitingAt) {
                throw OptionError("--screenshot " + o.screenshots.back().file + ": needs --at S after it");
            }
            o.screenshots.push_back({value(arg, inline_), 0.0});
            awaitingAt = true;
        } else if (arg == "--at") {
            if (!awaitingAt) {
                throw OptionError("--at: must follow --screenshot FILE");
            }
            o.screenshots.back().at = nonNegative(Number(arg, value(arg, inline_)));
            awaitingAt = false;
        } else if (arg == "--time-limit") {
            o.timeLimit = positive(Number(arg, value(arg, inline_)));
        } else {
            throw OptionError(arg + ": unknown option (see --help)");
        }
    }
    if (awaitingAt) {
        throw OptionError("--screenshot " + o.screenshots.back().file + ": needs --at S after it");
    }
    return o;
}

std::string Usage() {
    return "usage: tileback [options]\n"
           "  --scene NAME          first scene (default Title)\n"
           "  --set KEY=VALUE       put a value into the scene-shared store (repeatable)\n"
           "  --base-url URL        the ranking server's base URL\n"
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
           "  --help                this text\n";
}

std::string FindScenesDir(const Options& options) {
    namespace fs = std::filesystem;
    if (options.scenesDir) {
        return *options.scenesDir;
    }
    std::error_code ec;
    std::vector<fs::path> bases;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        fs::path dir = exe.parent_path();
        for (int up = 0; up < 4 && !dir.empty(); ++up) {
            bases.push_back(dir);
            dir = dir.parent_path();
        }
    }
    bases.push_back(fs::current_path(ec));
    for (const fs::path& base : bases) {
        if (fs::is_directory(base / "scenes-data", ec)) {
            return (base / "scenes-data").string();
        }
        if (fs::is_directory(base / "share" / "tileback" / "scenes-data", ec)) {
            return (base / "share" / "tileback" / "scenes-data").string();
        }
    }
    return {};
}

} // namespace tileback
