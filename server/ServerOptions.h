// SPDX-License-Identifier: MIT
#pragma once

#include "protocol/ServerDefaults.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tileback::server {

// The command line of tileback-ranking. Values come as "--name value" or
// "--name=value"; a bad one throws ServerError naming the option.
struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = protocol::ServerDefaults::kPort;
    // Empty: the SQLite file under the data directory.
    std::string db;
    // Empty: the token file under the data directory.
    std::string tokenFile;
    // Empty: TILEBACK_DATA_DIR, else the game's preference path.
    std::string dataDir;
    // Empty: standard error.
    std::string log;
    std::size_t threads = 64;
    // 0: one a processor.
    std::size_t ioThreads = 0;
    double rate = 10.0;
    std::size_t clientConnections = 32;
    std::size_t dbConnections = 16;
    std::vector<std::string> trustedProxies;
    // Empty: no files served beside the ranking.
    std::string webRoot;
    bool help = false;
    // Print the version and exit.
    bool version = false;
    // Print the data directory and exit (for scripts that start the server).
    bool printDataDir = false;

    static ServerOptions Parse(const std::vector<std::string>& args);
    static std::string Usage();
    // Reads HOST:PORT, with an IPv6 host in brackets ("[::1]:8080").
    static bool SplitListen(std::string_view text, std::string& host, int& port);
};

} // namespace tileback::server
