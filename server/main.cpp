// SPDX-License-Identifier: MIT
// tileback-ranking: the ranking server of Tileback. See README.md, "Running
// your own ranking server", and ServerOptions::Usage().

#include "config/BuildConfig.h"
#include "server/AccessToken.h"
#include "server/DataDirectory.h"
#include "server/RankingServer.h"
#include "server/RankingStore.h"
#include "server/RequestLog.h"
#include "server/Review.h"
#include "server/ServerError.h"
#include "server/ServerOptions.h"
#include "server/SqliteStore.h"

#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <string>
#include <filesystem>
#include <optional>
#include <vector>

using namespace tileback::server;

namespace {

// The game's scene data: installed beside this program (bin/../share), else
// in the source tree this program was built from.
std::string GameScenes(const char* program) {
    namespace fs = std::filesystem;
    // Handed to the file system calls so that they report a failure here instead of throwing. A
    // candidate that can't be examined counts as not being a directory, and the search goes on.
    std::error_code ec;
    const fs::path self = fs::weakly_canonical(fs::path(program), ec);
    // The order is the precedence: the first directory that exists wins, so data beside the
    // program hides an installed or source-tree copy.
    for (const fs::path& dir :
         {self.parent_path() / tileback::config::kDataDirFromProgramDir / "scenes-data",
          fs::path(tileback::config::kInstalledDataDir) / "scenes-data",
          fs::path(tileback::config::kSourceDir) / "scenes-data"}) {
        if (fs::is_directory(dir, ec)) {
            return dir.lexically_normal().string();
        }
    }
    // The caller stores this empty string as scenesDir unchanged. Whether rounds can be replayed
    // is read back later through ReplayProblem().
    return {};
}

// Prints a line to stdout and, when the log goes to a file, writes it there too with a timestamp
// in front. A null log means stdout alone. The flush matters when stdout is a pipe or a file,
// where the line would otherwise sit in the buffer.
void Say(RequestLog* log, const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    if (log && log->ToFile()) {
        log->Write(RequestLog::Timestamp() + " " + line);
    }
}

} // namespace

int main(int argc, char** argv) {
    // SIGINT, SIGTERM and SIGHUP are taken by the main thread alone (every
    // thread started later inherits the mask); a closed connection must not kill us.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    // Blocked signals stay pending until sigtimedwait in the loop below collects them. Left
    // unblocked, their default action would end the process before Stop() and the closing of the
    // database. One that arrives during start-up is taken at the loop's first wait.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // With SIGPIPE ignored, writing to a closed connection returns an error to the writer instead
    // of killing the process.
    std::signal(SIGPIPE, SIG_IGN);
    // Each connection is a descriptor: take all the system allows.
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        // A process may raise its soft limit up to the hard one without privileges. The result of
        // setrlimit is not checked: if it fails, the server runs on with the old limit.
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }

    std::vector<std::string> args(argv + 1, argv + argc);
    // "backup FILE": a copy of the database, then exit.
    std::string backupTo;
    if (!args.empty() && args.front() == "backup") {
        // A second word that begins with "--" is an option, not a file name, so it is refused with
        // the exit code of a bad command line.
        if (args.size() < 2 || args[1].empty() || args[1].rfind("--", 0) == 0) {
            std::fprintf(stderr, "tileback-ranking: backup: needs the FILE to write\n");
            return 2;
        }
        backupTo = args[1];
        // Only the word and its FILE go. What is left is parsed as ordinary options, so a backup
        // can be told which database to read.
        args.erase(args.begin(), args.begin() + 2);
    }
    // "review [WORDS]": the flagged rows listed, one approved or removed, or
    // a player renamed; then exit. Its words come before the options.
    std::optional<std::vector<std::string>> review;
    if (!args.empty() && args.front() == "review") {
        // Makes the list present though empty, so that "review" without words still differs from
        // no review at all.
        review.emplace();
        // Starts after "review" itself. For "review A B --x", i stops at 3, the words are A and B,
        // and the erase below leaves just "--x" for the option parser.
        std::size_t i = 1;
        for (; i < args.size() && args[i].rfind("--", 0) != 0; ++i) {
            review->push_back(args[i]);
        }
        args.erase(args.begin(), args.begin() + static_cast<std::ptrdiff_t>(i));
    }
    ServerOptions options;
    try {
        // A ServerError here means a bad command line or environment and exits with 2. One from
        // the second try block exits with 1.
        options = ServerOptions::Load(args, ServerOptions::ProcessEnvironment());
    } catch (const ServerError& e) {
        std::fprintf(stderr, "tileback-ranking: %s\n", e.what());
        return 2;
    }
    if (options.help) {
        std::fputs(ServerOptions::Usage().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("tileback-ranking %s\n", tileback::config::kVersion);
        return 0;
    }
    try {
        if (options.printDataDir) {
            std::printf("%s\n", DataDirectory::Resolve(options.dataDir).c_str());
            return 0;
        }
        std::string db = options.db;
        std::string tokenFile = options.tokenFile;
        std::string handleKeyFile = options.handleKeyFile;
        std::string roundKeyFile = options.roundKeyFile;
        // The data folder is worked out only when a path is missing, so giving both the database
        // and the token file avoids resolving it.
        if (db.empty() || tokenFile.empty()) {
            const auto folder =
                DataDirectory::ServerFolder(DataDirectory::Resolve(options.dataDir));
            if (db.empty()) {
                db = (folder / "ranking.sqlite3").string();
            }
            if (tokenFile.empty()) {
                tokenFile = (folder / "token").string();
            }
        }
        // Both key files default to the token file's folder, even when that was set by an option:
        // a token at /a/token puts them at /a/handle-key and /a/round-key. tokenFile must
        // therefore be settled first.
        if (handleKeyFile.empty()) {
            handleKeyFile = (std::filesystem::path(tokenFile).parent_path() / "handle-key").string();
        }
        if (roundKeyFile.empty()) {
            roundKeyFile = (std::filesystem::path(tokenFile).parent_path() / "round-key").string();
        }
        // Comes before any LoadOrCreate, so a backup makes no key or token file on its way.
        if (!backupTo.empty()) {
            if (RankingStore::IsServerUrl(db)) {
                throw ServerError("backup: the database is PostgreSQL: back it up with pg_dump "
                                  "(pg_dump -Fc -f FILE DATABASE)");
            }
            SqliteStore::Backup(db, backupTo);
            Say(nullptr, "tileback-ranking: backed up " + db + " to " + backupTo);
            return 0;
        }
        // Made like the token on first start, and like it never shown.
        const AccessToken handleKey = AccessToken::LoadOrCreate(handleKeyFile, "handle key file");
        // Needs the handle key and the store only: no request log, token or server is set up, and
        // the result of Review becomes the exit code.
        if (review) {
            auto store =
                RankingStore::Open(db, options.dbConnections, options.dbPassword, options.unverified);
            return Review(*review, *store, PlayerHandles(handleKey.Value()), std::cout, std::cerr);
        }
        RequestLog log(options.log);
        const AccessToken token = AccessToken::LoadOrCreate(tokenFile);
        auto store =
            RankingStore::Open(db, options.dbConnections, options.dbPassword, options.unverified);

        RankingServer::Config config;
        config.host = options.host;
        config.port = options.port;
        config.threads = options.threads;
        config.ioThreads = options.ioThreads;
        config.rate = options.rate;
        config.trustedProxies = options.trustedProxies;
        config.webRoot = options.webRoot;
        config.limits.connectionsPerClient = options.clientConnections;
        config.handleKey = handleKey.Value();
        // The round key has the token's form and keeping: a secret file of its own.
        config.rounds.key = AccessToken::LoadOrCreate(roundKeyFile, "round key file").Value();
        config.rounds.scenesDir = options.scenes.empty() ? GameScenes(argv[0]) : options.scenes;
        config.rounds.lifetime = std::chrono::minutes(options.roundMinutes);
        // Dividing by 1000.0 keeps the fraction: 250 milliseconds become 0.25 seconds.
        config.rounds.flags.quickStartSeconds = options.flagQuickMs / 1000.0;
        config.rounds.flags.quickStarts = options.flagQuickStarts;
        config.rounds.flags.jumpTiles = options.flagJumpTiles;
        config.rounds.flags.jumps = options.flagJumps;
        config.rounds.flags.onCentre = options.flagOnCentre;
        config.rounds.flags.soonSlackSeconds = options.flagSoonSlack;
        // Tells after the loop why it ended: above zero for a stop signal, otherwise the server
        // ceased running by itself.
        int signal = 0;
        {
            // The inner scope destroys the server before store.reset() below, since it is built on
            // references to the store, the token and the log.
            RankingServer server(config, *store, token, log);
            server.Start();
            // Said only once Start() has returned. It names the files of the token and the handle
            // key, not their contents.
            Say(&log, "tileback-ranking: serving " + server.BaseUrl(false) + " with the token in " +
                          tokenFile + (token.Created() ? " (made now)" : "") +
                          ", handle key in " + handleKeyFile +
                          (handleKey.Created() ? " (made now)" : "") + ", unverified rounds " +
                          (options.unverified == Unverified::Accept   ? "accepted"
                           : options.unverified == Unverified::Hide ? "hidden"
                                                                    : "refused") +
                          ", database " +
                          store->Describe() + ", log " + log.Where() +
                          (options.config.empty() ? "" : ", options of " + options.config) +
                          (options.webRoot.empty() ? ""
                                                   : ", and the files of " + options.webRoot +
                                                         " at " + server.PageUrl()) +
                          (server.Service().ReplayProblem().empty()
                               ? "; rounds replayed on " + config.rounds.scenesDir
                               : "; rounds are not replayed: " +
                                     server.Service().ReplayProblem()));
            while (server.Running()) {
                const timespec second{1, 0};
                // Gives the signal's number, or -1 when the second passes without one. The
                // time-out is what lets the loop look at Running() again.
                signal = sigtimedwait(&signals, nullptr, &second);
                if (signal == SIGHUP) {
                    // The log was moved away (logrotate): write on in a new file by its name.
                    try {
                        log.Reopen();
                        Say(&log, "tileback-ranking: log reopened on SIGHUP");
                    } catch (const ServerError& e) {
                        // The null log keeps this line to stdout, because reopening the log file
                        // is what just failed.
                        Say(nullptr, std::string("tileback-ranking: ") + e.what() +
                                         "; writing on to the old log");
                    }
                    // Without this, a server that ceases running right after a SIGHUP would be
                    // reported below as stopped by a signal, with exit code 0.
                    signal = 0;
                    continue;
                }
                if (signal > 0) {
                    break;
                }
            }
            server.Stop();
        }
        // Closes the database before the final line announces that it is closed.
        store.reset();
        if (signal > 0) {
            // SIGHUP is cleared in the loop, so anything but SIGINT here is SIGTERM.
            Say(&log, std::string("tileback-ranking: stopped by ") +
                          (signal == SIGINT ? "SIGINT" : "SIGTERM") + "; database closed");
            return 0;
        }
        Say(&log, "tileback-ranking: stopped: the listening socket failed");
        return 1;
    } catch (const ServerError& e) {
        std::fprintf(stderr, "tileback-ranking: %s\n", e.what());
        return 1;
    }
}
