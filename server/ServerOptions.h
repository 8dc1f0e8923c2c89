// SPDX-License-Identifier: MIT
#pragma once

#include "protocol/ServerDefaults.h"
#include "server/RankingStore.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tileback::server {

// The options of tileback-ranking, from three places, each over the one
// before: a configuration file (--config FILE, or TILEBACK_RANKING_CONFIG),
// in INI form ("name = value" lines, the options' names without "--";
// comments start with # or ;, [sections] are ignored); the environment
// (TILEBACK_RANKING_NAME, the name upper-cased with "_" for "-"; lists
// separated by commas); and the command line ("--name value" or
// "--name=value"). A bad value throws ServerError naming where it came from.
// The database password is never taken from the command line, where every
// user of the machine can read it: it comes from --db-password-file, from
// TILEBACK_RANKING_DB_PASSWORD, or from libpq's own PGPASSWORD and
// ~/.pgpass.
struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = protocol::ServerDefaults::kPort;
    // Empty: the SQLite file under the data directory.
    std::string db;
    // Empty: the token file under the data directory.
    std::string tokenFile;
    // Empty: the handle key file beside the token file ("handle-key").
    std::string handleKeyFile;
    // What the public ranking shows of rounds the server did not replay.
    Unverified unverified = Unverified::Hide;
    // Empty: TILEBACK_DATA_DIR, else the game's preference path.
    std::string dataDir;
    // Empty: standard error.
    std::string log;
    // Enough that under a burst SQLite's writer finds many writes waiting
    // to share one commit; a waiting thread costs little.
    std::size_t threads = 256;
    // 0: one a processor.
    std::size_t ioThreads = 0;
    double rate = 10.0;
    std::size_t clientConnections = 32;
    std::size_t dbConnections = 16;
    std::vector<std::string> trustedProxies;
    // Empty: no files served beside the ranking.
    std::string webRoot;
    // The scene data rounds are replayed on; empty: the game's, installed
    // beside this program or in its source tree.
    std::string scenes;
    // Empty: the round key's file under the data directory.
    std::string roundKeyFile;
    // How long a round handed out may be registered.
    int roundMinutes = 30;
    // What flags a replayed round (server/RankingService.h, FlagLimits).
    int flagQuickMs = 150;
    int flagQuickStarts = 3;
    int flagJumpTiles = 3;
    int flagJumps = 2;
    int flagOnCentre = 3;
    int flagSoonSlack = 0;
    // The configuration file read, if any.
    std::string config;
    // The PostgreSQL password; empty: the URL's user needs none, or libpq
    // finds it. Never printed.
    std::string dbPassword;
    bool help = false;
    // Print the version and exit.
    bool version = false;
    // Print the data directory and exit (for scripts that start the server).
    bool printDataDir = false;

    // A variable of the environment, or nothing.
    using Environment = std::function<std::optional<std::string>(const std::string& name)>;

    // The command line alone.
    static ServerOptions Parse(const std::vector<std::string>& args);
    // The configuration file, the environment and the command line.
    static ServerOptions Load(const std::vector<std::string>& args, const Environment& env);
    // This process's environment.
    static Environment ProcessEnvironment();
    static std::string Usage();
    // Reads HOST:PORT, with an IPv6 host in brackets ("[::1]:8080").
    static bool SplitListen(std::string_view text, std::string& host, int& port);
};

} // namespace tileback::server
