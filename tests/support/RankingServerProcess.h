// SPDX-License-Identifier: MIT
#pragma once

// The real ranking server, tileback-ranking, run as a child process on a free
// loopback port with its files in a directory of the caller's, for tests that
// play the game against it. Stopped with SIGTERM when this ends.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace platform::testing {

class RankingServerProcess {
public:
    // Starts `binary` with its data under `dir` and the options `extra`;
    // throws when it does not announce its base URL within a few seconds.
    RankingServerProcess(const std::string& binary, const std::string& dir,
                         const std::vector<std::string>& extra = {}) {
        const std::string startLine = dir + "/start-line";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, startLine.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, (dir + "/stderr").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::vector<std::string> args{binary, "--listen", "127.0.0.1:0",        "--data-dir",
                                      dir,    "--log",    dir + "/ranking.log", "--rate",
                                      "0"};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (auto& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        const int rc = posix_spawn(&pid_, binary.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) {
            throw std::runtime_error("cannot start " + binary);
        }
        // "tileback-ranking: serving http://127.0.0.1:PORT/ranking____<token>/ with the token in
        // FILE ..."
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        std::string line;
        while (std::chrono::steady_clock::now() < until) {
            std::ifstream in(startLine);
            if (std::getline(in, line) && line.find(" serving ") != std::string::npos) {
                break;
            }
            line.clear();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        const auto at = line.find("http://");
        const auto tokenAt = line.find("<token>");
        const auto fileAt = line.find("with the token in ");
        if (at == std::string::npos || tokenAt == std::string::npos ||
            fileAt == std::string::npos) {
            Stop();
            throw std::runtime_error("tileback-ranking did not start: " + line);
        }
        std::string tokenFile = line.substr(fileAt + 18);
        tokenFile = tokenFile.substr(0, tokenFile.find(' '));
        std::ifstream tokenIn(tokenFile);
        std::string token;
        std::getline(tokenIn, token);
        const std::string url = line.substr(at, line.find(' ', at) - at);
        baseUrl_ = url.substr(0, url.find("<token>")) + token + url.substr(url.find("<token>") + 7);
    }
    RankingServerProcess(const RankingServerProcess&) = delete;
    RankingServerProcess& operator=(const RankingServerProcess&) = delete;
    ~RankingServerProcess() { Stop(); }

    const std::string& BaseUrl() const { return baseUrl_; }

private:
    void Stop() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }

    pid_t pid_ = -1;
    std::string baseUrl_;
};

} // namespace platform::testing
