// SPDX-License-Identifier: MIT
#include "server/ServerOptions.h"

#include "platform/core/ParseDecimal.h"
#include "platform/core/ParseInt.h"
#include "server/ClientAddress.h"
#include "server/ServerError.h"

#include "server/PostgresStore.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>

namespace tileback::server {

namespace {

// Gathers the ranking server's options as Setting records, each a name, a text and a label, and
// turns them into typed fields of one ServerOptions. FromCommandLine and FromFile collect records,
// Load builds more from the environment, and one Applier checks and stores them in the order it is
// handed them, so a later record overwrites an earlier one. Load therefore scans the command line
// first, to learn the configuration file, but applies it last. The Applier also remembers whether
// the current place has given proxies, which is why Load must call NextPlace between places. A
// fault throws ServerError before the half-filled options are returned.
std::size_t Count(const std::string& option, const std::string& text, std::int64_t min,
                  std::int64_t max) {
    // The whole text has to be a number within the bounds; an empty result covers both malformed
    // text and a value out of range, so one message serves for the two.
    const auto value = platform::ParseInt(text, {min, max});
    if (!value) {
        throw ServerError(option + ": expected a whole number from " + std::to_string(min) +
                          " to " + std::to_string(max) + ", got \"" + text + "\"");
    }
    // The cast to an unsigned type keeps the value because the callers in this file pass a minimum
    // of 0 or more. A negative minimum would let a negative number through to become a huge size.
    return static_cast<std::size_t>(*value);
}

} // namespace

// Splits at the colon that ends the host and writes `host` and `port` only once both halves are
// good, so a false result leaves the caller's values as they were. For "[::1]:8080" the bracket
// closes at index 4, the host is the 3 characters from index 1 and the port starts at index 6.
bool ServerOptions::SplitListen(std::string_view text, std::string& host, int& port) {
    std::string_view h;
    std::string_view p;
    if (!text.empty() && text.front() == '[') {
        const auto close = text.find(']');
        // The size test comes before the index: in "[::1]" the bracket is the last character and
        // there is nothing after it to look at.
        if (close == std::string_view::npos || close + 1 >= text.size() || text[close + 1] != ':') {
            return false;
        }
        h = text.substr(1, close - 1);
        p = text.substr(close + 2);
    } else {
        const auto colon = text.rfind(':');
        // Without brackets exactly one colon is accepted. In "::1:8080" the first and last colon
        // differ, and it would be unclear where the address ends, so it is refused.
        if (colon == std::string_view::npos || text.find(':') != colon) {
            return false;
        }
        h = text.substr(0, colon);
        p = text.substr(colon + 1);
    }
    // A '-' is read before the port's digits, so "-0" is port 0 as well.
    const auto value = platform::ParseInt(p, {0, 65535}, platform::Sign::MinusAllowed);
    // ":8080" and "[]:8080" both arrive here with an empty host and are refused; serving on all
    // addresses has to be asked for by an explicit host.
    if (h.empty() || !value) {
        return false;
    }
    host = std::string(h);
    port = static_cast<int>(*value);
    return true;
}

namespace {

// One option's value and where it came from, for messages.
struct Setting {
    // The option's name without its leading "--", as listed in kNames.
    std::string name;
    std::string value;
    // What an error message begins with: the option as typed ("--threads"), the place in the file
    // ("FILE:12: threads") or the environment variable's name.
    std::string label;
    // True for settings from the command line, which lets Apply refuse a password there that it
    // would take from a file or the environment.
    bool commandLine = false;
};

// The options a file, the environment and the command line may set.
constexpr std::array<const char*, 24> kNames{
    "listen",           "db",              "token-file",      "data-dir",
    "log",              "threads",         "io-threads",      "rate",
    "client-connections", "db-connections", "trusted-proxy",  "web-root",
    "db-password-file", "handle-key-file", "unverified",      "scenes",
    "round-key-file",   "round-minutes",   "flag-quick-ms",   "flag-quick-starts",
    "flag-jump-tiles",  "flag-jumps",      "flag-on-centre",  "flag-soon-slack"};

// Compares by content, since one side is a std::string. "config" is not in the list, so a
// configuration file cannot name another one; FromCommandLine lets it through by a test of its
// own. A name added to kNames also needs a branch in Applier::Apply, or it ends there as an
// unknown option.
bool Known(const std::string& name) {
    return std::find(kNames.begin(), kNames.end(), name) != kNames.end();
}

std::string Trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    // A carriage return is dropped at the end only, which is where getline leaves it when the file
    // has CRLF line ends.
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return std::string(s);
}

// The password kept in `file`, which only its owner may read.
std::string ReadPassword(const std::string& label, const std::string& file) {
    struct stat info {};
    // stat follows symbolic links, so a link to a regular file is accepted; a directory, a pipe or
    // a missing file is not.
    if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        throw ServerError(label + ": " + file + " is no readable file");
    }
    // Any permission bit for group or others refuses the file, not just the read bits: 0640 & 0077
    // is 0040 and fails, 0600 & 0077 is 0 and passes.
    if ((info.st_mode & 0077) != 0) {
        throw ServerError(label + ": " + file + " may be read by others (chmod 600 " + file + ")");
    }
    std::ifstream in(file, std::ios::binary);
    std::string password;
    // The first line alone is the password. Spaces around it are kept, as they may belong to it,
    // so this does not go through Trimmed.
    std::getline(in, password);
    if (!password.empty() && password.back() == '\r') {
        password.pop_back();
    }
    // A file that could not be opened also ends here, because getline then leaves the string
    // empty.
    if (password.empty()) {
        throw ServerError(label + ": " + file + " holds no password");
    }
    return password;
}

// Writes settings into the ServerOptions it was given, checking each value on the way. One Applier
// serves all the places of a load, so that its proxy flag can tell a repeated option from a new
// place.
class Applier {
public:
    explicit Applier(ServerOptions& o) : o_(o) {}

    // Starts the settings of the next place: a list it gives replaces the one before.
    void NextPlace() { proxiesGiven_ = false; }

    // Stores one setting in the field that its name selects. Scalar options overwrite what an
    // earlier call stored, while "trusted-proxy" appends within one place.
    void Apply(const Setting& s) {
        const std::string& v = s.value;
        // Shared by the options that take a file, a directory or a database: an empty text is
        // refused here, because in ServerOptions an empty string means that the default applies.
        const auto path = [&] {
            if (v.empty()) {
                throw ServerError(s.label + ": needs a path");
            }
            return v;
        };
        if (s.name == "listen") {
            if (!ServerOptions::SplitListen(v, o_.host, o_.port)) {
                throw ServerError(s.label + ": expected HOST:PORT (IPv6 as [::1]:8080), got \"" +
                                  v + "\"");
            }
        } else if (s.name == "db") {
            o_.db = path();
            // A value that Redacted would change is taken to carry a password. The message leaves
            // the value out, unlike the other messages here, so that the password is not printed
            // again.
            if (s.commandLine && PostgresStore::Redacted(v) != v) {
                throw ServerError(s.label +
                                  ": a password on the command line shows in the list of "
                                  "processes; give it by --db-password-file FILE or "
                                  "TILEBACK_RANKING_DB_PASSWORD");
            }
        } else if (s.name == "token-file") {
            o_.tokenFile = path();
        } else if (s.name == "handle-key-file") {
            o_.handleKeyFile = path();
        } else if (s.name == "unverified") {
            if (v == "accept") {
                o_.unverified = Unverified::Accept;
            } else if (v == "hide") {
                o_.unverified = Unverified::Hide;
            } else if (v == "refuse") {
                o_.unverified = Unverified::Refuse;
            } else {
                throw ServerError(s.label + ": expected accept, hide or refuse, got \"" + v + "\"");
            }
        } else if (s.name == "data-dir") {
            o_.dataDir = path();
        } else if (s.name == "log") {
            o_.log = path();
        } else if (s.name == "threads") {
            o_.threads = Count(s.label, v, 2, 4096);
        } else if (s.name == "io-threads") {
            o_.ioThreads = Count(s.label, v, 0, 256);
        } else if (s.name == "client-connections") {
            o_.clientConnections = Count(s.label, v, 0, 1000000);
        } else if (s.name == "db-connections") {
            o_.dbConnections = Count(s.label, v, 1, 1000);
        } else if (s.name == "rate") {
            double rate = -1.0;
            // from_chars ignores the locale and skips no leading blanks. The end pointer must
            // reach the end of the text: "10x" parses as 10 but stops one character early and is
            // refused.
            const auto [ptr, ec] = std::from_chars(v.data(), v.data() + v.size(), rate);
            if (v.empty() || ec != std::errc() || ptr != v.data() + v.size() ||
                !std::isfinite(rate) || rate < 0.0 || rate > 1e6) {
                throw ServerError(s.label +
                                  ": expected requests a second, 0 or more (0 turns the "
                                  "limit off), got \"" +
                                  v + "\"");
            }
            o_.rate = rate;
        } else if (s.name == "scenes") {
            o_.scenes = path();
        } else if (s.name == "round-key-file") {
            o_.roundKeyFile = path();
        } else if (s.name == "round-minutes") {
            // At most one day, 1440 minutes. This and the other casts to int below cannot
            // overflow, as their largest bound is 1000000.
            o_.roundMinutes = static_cast<int>(Count(s.label, v, 1, 24 * 60));
        } else if (s.name == "flag-quick-ms") {
            o_.flagQuickMs = static_cast<int>(Count(s.label, v, 0, 10000));
        } else if (s.name == "flag-quick-starts") {
            o_.flagQuickStarts = static_cast<int>(Count(s.label, v, 0, 1000000));
        } else if (s.name == "flag-jump-tiles") {
            o_.flagJumpTiles = static_cast<int>(Count(s.label, v, 1, 100));
        } else if (s.name == "flag-jumps") {
            o_.flagJumps = static_cast<int>(Count(s.label, v, 0, 1000000));
        } else if (s.name == "flag-on-centre") {
            o_.flagOnCentre = static_cast<int>(Count(s.label, v, 0, 1000000));
        } else if (s.name == "flag-soon-slack") {
            o_.flagSoonSlack = static_cast<int>(Count(s.label, v, 0, 86400));
        } else if (s.name == "web-root") {
            o_.webRoot = path();
        } else if (s.name == "db-password-file") {
            // The password itself is stored, not the file's path, so the file is read while the
            // options are being applied and a bad one stops the load here.
            o_.dbPassword = ReadPassword(s.label, path());
        } else if (s.name == "trusted-proxy") {
            // The first proxy option of a place discards the list of the places before; later ones
            // of the same place add to it. If the file lists A and the command line gives
            // --trusted-proxy B and then --trusted-proxy C, the result is B and C.
            if (!proxiesGiven_) {
                o_.trustedProxies.clear();
                proxiesGiven_ = true;
            }
            std::string_view rest = v;
            while (true) {
                const std::size_t comma = rest.find(',');
                const std::string item = Trimmed(rest.substr(0, comma));
                if (ClientAddress::Canonical(item).empty()) {
                    throw ServerError(s.label + ": expected an IP address, got \"" + item + "\"");
                }
                // Canonical serves as a check here; the address is kept as it was written.
                o_.trustedProxies.push_back(item);
                if (comma == std::string_view::npos) {
                    break;
                }
                // After a trailing comma `rest` is empty and the loop runs once more, so the empty
                // item is checked like the others.
                rest.remove_prefix(comma + 1);
            }
        } else {
            throw ServerError(s.label + ": unknown option (see --help)");
        }
    }

private:
    // Refers to the caller's object, which must outlive the Applier.
    ServerOptions& o_;
    // Whether the current place has already given a proxy; starts false, so the first place needs
    // no NextPlace.
    bool proxiesGiven_ = false;
};

// The settings of the command line; the flags go straight into `o`.
std::vector<Setting> FromCommandLine(const std::vector<std::string>& args, ServerOptions& o) {
    std::vector<Setting> settings;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        std::optional<std::string> inlineValue;
        if (const auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            inlineValue = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
        }
        // The flags take no value and are not in kNames, so they must be handled before the name
        // check below.
        if (arg == "--help" || arg == "-h") {
            o.help = true;
            continue;
        }
        if (arg == "--version") {
            o.version = true;
            continue;
        }
        if (arg == "--print-data-dir") {
            o.printDataDir = true;
            continue;
        }
        const std::string name = arg.rfind("--", 0) == 0 ? arg.substr(2) : arg;
        if (name != "config" && !Known(name)) {
            throw ServerError(arg + ": unknown option (see --help)");
        }
        std::string value;
        if (inlineValue) {
            value = *inlineValue;
        } else if (i + 1 < args.size()) {
            // Takes the next argument whatever it looks like, even one starting with "--", and
            // moves the index past it so that it is not read as an option.
            value = args[++i];
        } else {
            throw ServerError(arg + ": needs a value");
        }
        if (name == "config") {
            if (value.empty()) {
                throw ServerError("--config: needs a path");
            }
            // Only noted here, as the file is read by Load; when the option is repeated the last
            // one counts.
            o.config = value;
            continue;
        }
        // Order and repeats are kept: Apply needs them for the last value to win and for proxies
        // to add up.
        settings.push_back({name, value, arg, true});
    }
    return settings;
}

// Reads "name = value" lines into settings without checking the values, which Apply does later
// with the label made here. Unknown names are refused at once.
std::vector<Setting> FromFile(const std::string& file) {
    std::ifstream in(file);
    if (!in) {
        throw ServerError("--config: cannot read " + file);
    }
    std::vector<Setting> settings;
    std::string line;
    // The count goes up in the loop header, so lines skipped by `continue` are counted too and
    // messages give the line an editor shows.
    for (int number = 1; std::getline(in, line); ++number) {
        const std::string text = Trimmed(line);
        const std::string where = file + ":" + std::to_string(number);
        // The empty test must come first, as front() and back() below need a character. A '#' or
        // ';' starts a comment only at the beginning of a line: in "threads = 8 # few" the value
        // is "8 # few", which Count refuses.
        if (text.empty() || text.front() == '#' || text.front() == ';') {
            continue;
        }
        if (text.front() == '[') {
            if (text.back() != ']') {
                throw ServerError(where + ": expected [section]");
            }
            continue;
        }
        const std::size_t eq = text.find('=');
        if (eq == std::string::npos) {
            throw ServerError(where + ": expected name = value");
        }
        // A line such as "= 5" gives an empty name, which Known refuses below.
        const std::string name = Trimmed(std::string_view(text).substr(0, eq));
        std::string value = Trimmed(std::string_view(text).substr(eq + 1));
        // One pair of quotes is removed after trimming, so a quoted value can keep blanks at its
        // ends. The size test stops a lone quote from counting as both the opening and the closing
        // one.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            value = value.substr(1, value.size() - 2);
        }
        if (!Known(name)) {
            throw ServerError(where + ": " + name + ": unknown option");
        }
        settings.push_back({name, value, where + ": " + name, false});
    }
    return settings;
}

// Builds the variable for an option: "io-threads" becomes TILEBACK_RANKING_IO_THREADS.
std::string EnvName(std::string_view name) {
    std::string out = "TILEBACK_RANKING_";
    for (const char c : name) {
        // toupper is undefined for negative values other than EOF, hence the cast to unsigned char
        // first.
        out.push_back(c == '-' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    }
    return out;
}

} // namespace

// Uses the defaults and the arguments alone. A --config is recorded in the result but its file is
// not read.
ServerOptions ServerOptions::Parse(const std::vector<std::string>& args) {
    ServerOptions o;
    Applier applier(o);
    for (const Setting& s : FromCommandLine(args, o)) {
        applier.Apply(s);
    }
    return o;
}

// With "threads = 64" in the file, TILEBACK_RANKING_THREADS=128 and --threads 8 the result is 8,
// or 128 without the argument. The file's name comes from the command line and, failing that, from
// the environment. `env` is passed in, so a caller can supply variables other than the process's
// own.
ServerOptions ServerOptions::Load(const std::vector<std::string>& args, const Environment& env) {
    ServerOptions o;
    const std::vector<Setting> commandLine = FromCommandLine(args, o);
    if (o.config.empty()) {
        o.config = env("TILEBACK_RANKING_CONFIG").value_or("");
    }
    Applier applier(o);
    if (!o.config.empty()) {
        for (const Setting& s : FromFile(o.config)) {
            applier.Apply(s);
        }
    }
    // Must stand between the places, even when no file was read: without it, proxies from the
    // environment would be added to the file's instead of replacing them.
    applier.NextPlace();
    for (const char* name : kNames) {
        const std::string variable = EnvName(name);
        // A variable set to nothing counts as unset, so it cannot clear what the file gave. On the
        // command line an empty value does reach Apply.
        if (const auto value = env(variable); value && !value->empty()) {
            applier.Apply({name, *value, variable, false});
        }
    }
    // No option is called "db-password", so the loop above does not cover this variable. Coming
    // after the loop, it wins over TILEBACK_RANKING_DB_PASSWORD_FILE, while --db-password-file,
    // applied below, still wins over it.
    if (const auto password = env("TILEBACK_RANKING_DB_PASSWORD"); password && !password->empty()) {
        o.dbPassword = *password;
    }
    applier.NextPlace();
    for (const Setting& s : commandLine) {
        applier.Apply(s);
    }
    return o;
}

// The returned function captures nothing and can be kept as long as the caller likes.
ServerOptions::Environment ServerOptions::ProcessEnvironment() {
    return [](const std::string& name) -> std::optional<std::string> {
        const char* value = std::getenv(name.c_str());
        // Copied into a string at once, because a later change to the environment may invalidate
        // getenv's pointer. A null pointer means that the variable is not set.
        return value ? std::optional<std::string>(value) : std::nullopt;
    };
}

// The defaults in this text are written by hand, so a changed default in ServerOptions must be
// changed here too. Adjacent literals join into one string, so a line of output ends only where a
// "\n" stands; a few are split over two literals.
std::string ServerOptions::Usage() {
    return "usage: tileback-ranking [options]\n"
           "       tileback-ranking backup FILE [options]   copy the SQLite database to FILE\n"
           "                          while it is in use\n"
           "       tileback-ranking review [options]   list the flagged rows, which the ranking\n"
           "                          hides until approved\n"
           "       tileback-ranking review approve|remove HANDLE CHAIN-N [options]\n"
           "                          show a flagged row, or remove a row\n"
           "       tileback-ranking review rename HANDLE [options]   rename a player to the\n"
           "                          default name\n"
           "  --config FILE           read options from FILE first (\"name = value\" lines;\n"
           "                          default TILEBACK_RANKING_CONFIG); then every option is\n"
           "                          also read from TILEBACK_RANKING_NAME (--db-connections:\n"
           "                          TILEBACK_RANKING_DB_CONNECTIONS); the command line wins\n"
           "  --listen HOST:PORT      address to serve on (default 127.0.0.1:8080; port 0 picks "
           "a free one)\n"
           "  --db PATH|URL           SQLite file (default DATA/server/ranking.sqlite3) or a\n"
           "                          postgresql://user@host:port/database URL (no password)\n"
           "  --db-password-file FILE the PostgreSQL password (mode 0600), else\n"
           "                          TILEBACK_RANKING_DB_PASSWORD, PGPASSWORD or ~/.pgpass\n"
           "  --token-file FILE       where the access token is kept (default DATA/server/token;\n"
           "                          made with a new token if missing)\n"
           "  --handle-key-file FILE  the key of the players' public handles, which the ranking\n"
           "                          shows in the place of their ids (default handle-key beside\n"
           "                          the token file; made with a new key if missing)\n"
           "  --unverified MODE       rounds the server did not replay: accept (shown to all),\n"
           "                          hide (default: kept, shown to their own player alone) or\n"
           "                          refuse (not taken)\n"
           "  --data-dir DIR          the game's data directory DATA (default TILEBACK_DATA_DIR,\n"
           "                          else ${XDG_DATA_HOME:-~/.local/share}/tileback)\n"
           "  --print-data-dir        print the data directory DATA these options choose, and exit\n"
           "  --version               print the version and exit\n"
           "  --log FILE              one line a request (default standard error)\n"
           "  --threads N             work threads: database operations at once (default 256)\n"
           "  --io-threads N          event threads that serve the connections (default 0: one\n"
           "                          a processor)\n"
           "  --rate N                requests a second per client address, bursts of 2N\n"
           "                          allowed (default 10; 0 turns the limit off)\n"
           "  --client-connections N  connections one client address may hold (default 32; 0 no "
           "limit)\n"
           "  --db-connections N      PostgreSQL connections of this process (default 16)\n"
           "  --trusted-proxy ADDR    a load balancer whose X-Forwarded-For names the client\n"
           "                          (repeatable)\n"
           "  --web-root DIR          also serve the files of DIR (the browser build's page,\n"
           "                          build/web/page) at the paths outside the ranking\n"
           "  --scenes DIR            the game's scene data, which registered rounds are\n"
           "                          replayed on (default: the game's, installed beside this\n"
           "                          program or in its source tree)\n"
           "  --round-key-file FILE   the secret round ids are signed with (default: round-key\n"
           "                          beside the token file; made if missing)\n"
           "  --round-minutes N       how long a round handed out may be registered (default 30)\n"
           "  A replayed round is kept but hidden from the ranking until reviewed (flagged)\n"
           "  when its record shows more than:\n"
           "  --flag-quick-starts N   N patterns begun sooner than --flag-quick-ms MS after\n"
           "                          they became the one to trace (defaults 3 and 150)\n"
           "  --flag-jumps N          N steps in which a finger moved over --flag-jump-tiles T\n"
           "                          tiles (defaults 2 and 3)\n"
           "  --flag-on-centre N      N positions exactly on a tile's centre (default 3)\n"
           "  or when it is registered sooner after it was handed out than it lasts, less\n"
           "  --flag-soon-slack S seconds (default 0).\n";
}

} // namespace tileback::server
