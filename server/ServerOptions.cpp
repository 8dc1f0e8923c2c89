// SPDX-License-Identifier: MIT
#include "server/ServerOptions.h"

#include "platform/core/ParseDecimal.h"
#include "platform/core/ParseInt.h"
#include "server/ClientAddress.h"
#include "server/ServerError.h"

#include <cmath>
#include <cstdint>
#include <optional>

namespace tileback::server {

namespace {

std::size_t Count(const std::string& option, const std::string& text, std::int64_t min,
                  std::int64_t max) {
    const auto value = platform::ParseInt(text, {min, max});
    if (!value) {
        throw ServerError(option + ": expected a whole number from " + std::to_string(min) +
                          " to " + std::to_string(max) + ", got \"" + text + "\"");
    }
    return static_cast<std::size_t>(*value);
}

} // namespace

bool ServerOptions::SplitListen(std::string_view text, std::string& host, int& port) {
    std::string_view h;
    std::string_view p;
    if (!text.empty() && text.front() == '[') {
        const auto close = text.find(']');
        if (close == std::string_view::npos || close + 1 >= text.size() || text[close + 1] != ':') {
            return false;
        }
        h = text.substr(1, close - 1);
        p = text.substr(close + 2);
    } else {
        const auto colon = text.rfind(':');
        if (colon == std::string_view::npos || text.find(':') != colon) {
            return false;
        }
        h = text.substr(0, colon);
        p = text.substr(colon + 1);
    }
    // A '-' is read before the port's digits, so "-0" is port 0 as well.
    const auto value = platform::ParseInt(p, {0, 65535}, platform::Sign::MinusAllowed);
    if (h.empty() || !value) {
        return false;
    }
    host = std::string(h);
    port = static_cast<int>(*value);
    return true;
}

ServerOptions ServerOptions::Parse(const std::vector<std::string>& args) {
    ServerOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        std::optional<std::string> inlineValue;
        if (const auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            inlineValue = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
        }
        const auto value = [&]() -> std::string {
            if (inlineValue) {
                return *inlineValue;
            }
            if (i + 1 >= args.size()) {
                throw ServerError(arg + ": needs a value");
            }
            return args[++i];
        };
        const auto path = [&]() {
            std::string v = value();
            if (v.empty()) {
                throw ServerError(arg + ": needs a path");
            }
            return v;
        };
        if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--version") {
            o.version = true;
        } else if (arg == "--print-data-dir") {
            o.printDataDir = true;
        } else if (arg == "--listen") {
            const std::string v = value();
            if (!SplitListen(v, o.host, o.port)) {
                throw ServerError("--listen: expected HOST:PORT (IPv6 as [::1]:8080), got \"" + v +
                                  "\"");
            }
        } else if (arg == "--db") {
            o.db = path();
        } else if (arg == "--token-file") {
            o.tokenFile = path();
        } else if (arg == "--data-dir") {
            o.dataDir = path();
        } else if (arg == "--log") {
            o.log = path();
        } else if (arg == "--threads") {
            o.threads = Count(arg, value(), 2, 4096);
        } else if (arg == "--io-threads") {
            o.ioThreads = Count(arg, value(), 0, 256);
        } else if (arg == "--client-connections") {
            o.clientConnections = Count(arg, value(), 0, 1000000);
        } else if (arg == "--db-connections") {
            o.dbConnections = Count(arg, value(), 1, 1000);
        } else if (arg == "--rate") {
            const std::string v = value();
            const std::optional<double> rate = platform::ParseDecimal(v);
            if (!rate || !std::isfinite(*rate) || *rate < 0.0 || *rate > 1e6) {
                throw ServerError("--rate: expected requests a second, 0 or more (0 turns the "
                                  "limit off), got \"" +
                                  v + "\"");
            }
            o.rate = *rate;
        } else if (arg == "--web-root") {
            o.webRoot = path();
        } else if (arg == "--trusted-proxy") {
            const std::string v = value();
            if (ClientAddress::Canonical(v).empty()) {
                throw ServerError("--trusted-proxy: expected an IP address, got \"" + v + "\"");
            }
            o.trustedProxies.push_back(v);
        } else {
            throw ServerError(arg + ": unknown option (see --help)");
        }
    }
    return o;
}

std::string ServerOptions::Usage() {
    return "usage: tileback-ranking [options]\n"
           "  --listen HOST:PORT      address to serve on (default 127.0.0.1:8080; port 0 picks "
           "a free one)\n"
           "  --db PATH|URL           SQLite file (default DATA/server/ranking.sqlite3) or a\n"
           "                          postgresql://user@host:port/database URL\n"
           "  --token-file FILE       where the access token is kept (default DATA/server/token;\n"
           "                          made with a new token if missing)\n"
           "  --data-dir DIR          the game's data directory DATA (default TILEBACK_DATA_DIR,\n"
           "                          else ${XDG_DATA_HOME:-~/.local/share}/tileback)\n"
           "  --print-data-dir        print the data directory DATA these options choose, and exit\n"
           "  --version               print the version and exit\n"
           "  --log FILE              one line a request (default standard error)\n"
           "  --threads N             work threads: database operations at once (default 64)\n"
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
           "                          build/web/page) at the paths outside the ranking\n";
}

} // namespace tileback::server
