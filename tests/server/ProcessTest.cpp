// SPDX-License-Identifier: MIT
// The tileback-ranking program itself: its start line, its token file, its
// command-line errors, and a clean stop on SIGTERM.

#include "StoreFixture.h"
#include "TempDir.h"
#include "TestServer.h"
#include "server/PlayerHandles.h"
#include "server/SqliteStore.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sqlite3.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <sstream>

extern char** environ;

namespace tileback::server::test {
namespace {

using namespace std::chrono_literals;

// The server program run as a child, its standard output and error read back.
class Program {
public:
    // `env`: variables set for the program, beside this process's.
    explicit Program(const std::vector<std::string>& args,
                     const std::vector<std::string>& env = {}) {
        int outPipe[2];
        int errPipe[2];
        if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
        posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
        std::vector<std::string> all{TILEBACK_RANKING_BINARY};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        std::vector<std::string> vars(env);
        for (char** e = environ; *e; ++e) {
            vars.emplace_back(*e);
        }
        std::vector<char*> envp;
        for (auto& v : vars) {
            envp.push_back(v.data());
        }
        envp.push_back(nullptr);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        ::close(outPipe[1]);
        ::close(errPipe[1]);
        out_ = outPipe[0];
        err_ = errPipe[0];
    }
    ~Program() {
        if (pid_ > 0 && status_ < 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(out_);
        ::close(err_);
    }

    // The first line of standard output, waiting up to `timeout`.
    std::string FirstLine(std::chrono::milliseconds timeout = 5000ms) {
        const auto until = std::chrono::steady_clock::now() + timeout;
        while (out.find('\n') == std::string::npos && std::chrono::steady_clock::now() < until) {
            if (!Pump(out_, out, 50)) {
                break;
            }
        }
        return out.substr(0, out.find('\n'));
    }
    void Signal(int sig) { ::kill(pid_, sig); }
    // The exit status, waiting up to `timeout`; -1 if it is still running.
    int Wait(std::chrono::milliseconds timeout = 5000ms) {
        const auto until = std::chrono::steady_clock::now() + timeout;
        while (status_ < 0 && std::chrono::steady_clock::now() < until) {
            int st = 0;
            if (::waitpid(pid_, &st, WNOHANG) == pid_) {
                status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
                break;
            }
            Pump(out_, out, 10);
            Pump(err_, err, 10);
        }
        while (Pump(out_, out, 0)) {
        }
        while (Pump(err_, err, 0)) {
        }
        return status_;
    }

    std::string out;
    std::string err;

private:
    static bool Pump(int fd, std::string& into, int ms) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, ms) <= 0) {
            return ms > 0;
        }
        char chunk[4096];
        const ssize_t n = ::read(fd, chunk, sizeof(chunk));
        if (n <= 0) {
            return false;
        }
        into.append(chunk, static_cast<std::size_t>(n));
        return true;
    }

    pid_t pid_ = -1;
    int out_ = -1;
    int err_ = -1;
    int status_ = -1;
};

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Waits, up to a bound never reached when all is well, until `file` holds `text`.
bool Holds(const std::filesystem::path& file, const std::string& text) {
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (ReadFile(file).find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

std::string TokenOf(const std::filesystem::path& dir) {
    std::ifstream in(dir / "server" / "token");
    std::string token;
    std::getline(in, token);
    return token;
}

int PortOf(const std::string& line) {
    std::smatch m;
    const std::regex url(R"(http://127\.0\.0\.1:(\d+)/ranking____<token>/)");
    return std::regex_search(line, m, url) ? std::stoi(m[1]) : 0;
}

TEST(Program, StartsWithOneLineNamingItsFilesButNotTheToken) {
    TempDir dir;
    Program server({"--listen", "127.0.0.1:0", "--data-dir", dir.Path().string()});
    const std::string line = server.FirstLine();
    const auto folder = dir / "server";
    EXPECT_EQ(line, "tileback-ranking: serving http://127.0.0.1:" + std::to_string(PortOf(line)) +
                        "/ranking____<token>/ with the token in " + (folder / "token").string() +
                        " (made now), handle key in " + (folder / "handle-key").string() +
                        " (made now), unverified rounds hidden, database " +
                        (folder / "ranking.sqlite3").string() + ", log standard error" +
                        "; rounds replayed on " +
                        (std::filesystem::path(TILEBACK_SOURCE_DIR) / "scenes-data").string());
    std::ifstream in(folder / "token");
    std::string token;
    std::getline(in, token);
    EXPECT_EQ(token.size(), 100u);
    EXPECT_EQ(line.find(token), std::string::npos);
    struct stat st {};
    ASSERT_EQ(::stat((folder / "token").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat((folder / "ranking.sqlite3").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0077, 0u);

    // The real base URL answers.
    RawConnection c(PortOf(line));
    c.Send("GET /ranking____" + token + "/home/ranking.json HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(StatusOf(c.ReadResponse(2000ms)), 200);
    server.Signal(SIGTERM);
    EXPECT_EQ(server.Wait(), 0);
    EXPECT_EQ(server.err.find(token), std::string::npos);
    EXPECT_NE(server.err.find("/ranking____<token>/home/ranking.json 200"), std::string::npos)
        << server.err;

    // A second start keeps the token.
    Program again({"--listen", "127.0.0.1:0", "--data-dir", dir.Path().string()});
    EXPECT_EQ(again.FirstLine().find("(made now)"), std::string::npos);
    std::ifstream in2(folder / "token");
    std::string token2;
    std::getline(in2, token2);
    EXPECT_EQ(token2, token);
    again.Signal(SIGINT);
    EXPECT_EQ(again.Wait(), 0);
    EXPECT_NE(again.out.find("stopped by SIGINT"), std::string::npos) << again.out;
}

TEST(Program, SigtermLetsTheRequestInFlightFinishAndClosesTheDatabase) {
    TempDir dir;
    const std::string log = (dir / "ranking.log").string();
    Program server({"--listen", "127.0.0.1:0", "--data-dir", dir.Path().string(), "--log", log});
    const int port = PortOf(server.FirstLine());
    ASSERT_GT(port, 0);
    std::ifstream in(dir / "server" / "token");
    std::string token;
    std::getline(in, token);
    const std::string request =
        "GET /ranking____" + token + "/home/create_player_id.json HTTP/1.1\r\nHost: x\r\n\r\n";
    RawConnection c(port);
    c.Send(request.substr(0, 30));
    // Answered on a later connection: this one is taken, its first bytes in.
    RawConnection later(port, "127.0.0.2");
    later.Send("GET /ranking____" + token + "/home/ranking.json HTTP/1.1\r\nHost: x\r\n\r\n");
    ASSERT_EQ(StatusOf(later.ReadResponse(30s)), 200);
    server.Signal(SIGTERM);
    // The rest comes once the server takes no more connections.
    EXPECT_TRUE(RefusedWithin(port, 30s));
    c.Send(request.substr(30));
    const std::string response = c.ReadResponse(3000ms);
    EXPECT_EQ(StatusOf(response), 200) << response;
    EXPECT_NE(response.find("Connection: close"), std::string::npos);
    EXPECT_EQ(server.Wait(), 0);
    // SQLite removes its write-ahead log when the last connection closes cleanly.
    EXPECT_TRUE(std::filesystem::exists(dir / "server" / "ranking.sqlite3"));
    EXPECT_FALSE(std::filesystem::exists(dir / "server" / "ranking.sqlite3-wal"));
    std::ifstream logIn(log);
    std::stringstream text;
    text << logIn.rdbuf();
    EXPECT_NE(text.str().find("/home/create_player_id.json 200"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("stopped by SIGTERM; database closed"), std::string::npos);
    EXPECT_EQ(text.str().find(token), std::string::npos);
}

TEST(Program, BadStartsSayWhyInOneLine) {
    TempDir dir;
    // A database of a later server's version.
    const std::string newer = (dir / "newer.sqlite3").string();
    RankingStore::Open(newer, 1);
    sqlite3* db = nullptr;
    sqlite3_open(newer.c_str(), &db);
    sqlite3_exec(db, "UPDATE meta SET value = 99 WHERE key = 'schema'", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    const struct {
        std::vector<std::string> args;
        int status;
        const char* says;
    } cases[] = {
        {{"--rate", "lots"}, 2, "--rate: expected requests a second"},
        {{"--listen"}, 2, "--listen: needs a value"},
        {{"--bogus"}, 2, "--bogus: unknown option"},
        {{"--listen", "127.0.0.1:0", "--token-file", (dir / "loose").string(), "--db",
          (dir / "db").string()},
         1,
         "chmod 600"},
        {{"--listen", "127.0.0.1:0", "--data-dir", dir.Path().string(), "--db",
          "postgresql://nobody@127.0.0.1:1/none"},
         1,
         "postgresql: cannot connect to postgresql://nobody@127.0.0.1:1/none"},
        {{"--listen", "127.0.0.1:0", "--data-dir", dir.Path().string(), "--db", newer},
         1,
         "has tables of version 99, newer than this server's (5)"},
        {{"--db", "postgresql://nobody:hunter2@127.0.0.1:1/none"},
         2,
         "--db: a password on the command line shows in the list of processes"},
        {{"backup"}, 2, "backup: needs the FILE to write"},
        {{"backup", (dir / "copy").string(), "--db", "postgresql://nobody@127.0.0.1:1/none"},
         1,
         "back it up with pg_dump"},
    };
    std::ofstream(dir / "loose") << std::string(100, 'a');
    ::chmod((dir / "loose").c_str(), 0644);
    for (const auto& c : cases) {
        Program p(c.args);
        EXPECT_EQ(p.Wait(), c.status) << c.says;
        EXPECT_NE(p.err.find(c.says), std::string::npos) << p.err;
        EXPECT_EQ(std::count(p.err.begin(), p.err.end(), '\n'), 1) << p.err;
    }
}

TEST(Program, SighupReopensTheLogByItsNameAndServesOn) {
    TempDir dir;
    const auto log = dir / "ranking.log";
    Program server({"--listen", "127.0.0.1:0", "--data-dir", dir.Path().string(), "--log",
                    log.string()});
    const int port = PortOf(server.FirstLine());
    ASSERT_GT(port, 0);
    const std::string get =
        "GET /ranking____" + TokenOf(dir.Path()) + "/home/ranking.json HTTP/1.1\r\nHost: x\r\n\r\n";
    RawConnection before(port);
    before.Send(get);
    ASSERT_EQ(StatusOf(before.ReadResponse(5000ms)), 200);
    ASSERT_TRUE(Holds(log, "/home/ranking.json 200"));
    // As logrotate does: move the file away, then signal.
    std::filesystem::rename(log, dir / "ranking.log.1");
    server.Signal(SIGHUP);
    ASSERT_TRUE(Holds(log, "log reopened on SIGHUP"));
    RawConnection after(port);
    after.Send(get);
    ASSERT_EQ(StatusOf(after.ReadResponse(5000ms)), 200);
    EXPECT_TRUE(Holds(log, "/home/ranking.json 200"));
    const std::string old = ReadFile(dir / "ranking.log.1");
    EXPECT_EQ(std::count(old.begin(), old.end(), '\n'), 2) << old; // the start line and one request
    server.Signal(SIGTERM);
    EXPECT_EQ(server.Wait(), 0);
}

TEST(Program, ReadsItsOptionsFromAFileAndTheEnvironment) {
    TempDir dir;
    const auto config = dir / "ranking.conf";
    std::ofstream(config) << "listen = 127.0.0.1:0\ndata-dir = " << dir.Path().string()
                          << "\nrate = 0\n";
    const auto log = dir / "from-env.log";
    Program server({"--config", config.string()}, {"TILEBACK_RANKING_LOG=" + log.string()});
    const std::string line = server.FirstLine();
    EXPECT_NE(line.find(", log " + log.string() + ", options of " + config.string()),
              std::string::npos)
        << line;
    ASSERT_GT(PortOf(line), 0);
    server.Signal(SIGTERM);
    EXPECT_EQ(server.Wait(), 0);
    EXPECT_NE(ReadFile(log).find("stopped by SIGTERM"), std::string::npos);
}

TEST(Program, BackupCopiesTheDatabaseOfARunningServer) {
    TempDir dir;
    Program server({"--listen", "127.0.0.1:0", "--data-dir", dir.Path().string()});
    const int port = PortOf(server.FirstLine());
    ASSERT_GT(port, 0);
    const std::string base = "/ranking____" + TokenOf(dir.Path()) + "/";
    RawConnection c(port);
    c.Send("GET " + base + "home/create_player_id.json HTTP/1.1\r\nHost: x\r\n\r\n");
    const std::string created = c.ReadResponse(5000ms);
    const auto at = created.find("\"id\":\"");
    ASSERT_NE(at, std::string::npos) << created;
    const std::string form = "id=" + created.substr(at + 6, 32) + "&chainAndN=5-3&score=42";
    c.Send("POST " + base +
           "home/regist_if_new_record.json HTTP/1.1\r\nHost: x\r\n"
           "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
           std::to_string(form.size()) + "\r\n\r\n" + form);
    ASSERT_EQ(StatusOf(c.ReadResponse(5000ms)), 200);

    const auto copy = dir / "backup.sqlite3";
    Program backup({"backup", copy.string(), "--data-dir", dir.Path().string()});
    EXPECT_EQ(backup.Wait(), 0) << backup.err;
    EXPECT_NE(backup.out.find("backed up"), std::string::npos) << backup.out;
    SqliteStore copied(copy, Unverified::Accept);
    const RankingSnapshot ranking = copied.Ranking();
    ASSERT_EQ(ranking.rows.size(), 1u);
    EXPECT_EQ(ranking.rows[0].score, 42);
    server.Signal(SIGTERM);
    EXPECT_EQ(server.Wait(), 0);
}

TEST(Program, ReviewListsApprovesAndRenamesByTheHandleTheRankingShows) {
    TempDir dir;
    const auto folder = dir / "server";
    const std::string db = (folder / "ranking.sqlite3").string();
    const std::string id(32, 'a');
    {
        SqliteStore store(db);
        ASSERT_TRUE(store.AddPlayer({id, "ひどい"}));
        ASSERT_EQ(store.RegisterIfNewRecord(id, "5-3", 4000, RoundCheck{true, true}),
                  Registration::NewRecord);
    }
    const std::vector<std::string> where{"--data-dir", dir.Path().string()};
    const auto review = [&](std::vector<std::string> words) {
        words.insert(words.begin(), "review");
        words.insert(words.end(), where.begin(), where.end());
        return std::make_unique<Program>(words);
    };
    auto list = review({});
    ASSERT_EQ(list->Wait(), 0) << list->err;
    // The handle under the key review made beside the token, as a server would.
    std::ifstream keyIn(folder / "handle-key");
    std::string key;
    std::getline(keyIn, key);
    const std::string handle = PlayerHandles(key).Of(id);
    EXPECT_EQ(list->out, handle + " 5-3 4000 verified ひどい\n");
    auto approve = review({"approve", handle, "5-3"});
    EXPECT_EQ(approve->Wait(), 0) << approve->err;
    auto rename = review({"rename", handle});
    EXPECT_EQ(rename->Wait(), 0) << rename->err;
    auto unknown = review({"rename", std::string(32, '0')});
    EXPECT_EQ(unknown->Wait(), 1);
    EXPECT_EQ(std::count(unknown->err.begin(), unknown->err.end(), '\n'), 1) << unknown->err;
    SqliteStore after(db);
    const RankingSnapshot ranking = after.Ranking();
    ASSERT_EQ(ranking.rows.size(), 1u) << "approved: shown";
    EXPECT_EQ(ranking.rows[0].name, "名無し");
}

// Several processes on one database behave as one server: what one takes,
// the others show. (How soon is measured by scripts/bench; here each waits
// for it, up to a bound a sound server never comes near.)
class ProcessesOnOneDatabase : public ::testing::TestWithParam<StoreKind> {
protected:
    void SetUp() override {
        if (GetParam() == StoreKind::Postgres && !PostgresCluster::Shared().Ok()) {
            GTEST_SKIP() << "PostgreSQL could not start: " << PostgresCluster::Shared().Problem();
        }
        place_.emplace(GetParam());
    }
    std::unique_ptr<Program> Start() {
        auto p = std::make_unique<Program>(std::vector<std::string>{
            "--listen", "127.0.0.1:0", "--db", place_->Db(), "--token-file",
            (dir_ / "token").string(), "--rate", "0", "--unverified", "accept"});
        ports_.push_back(PortOf(p->FirstLine()));
        return p;
    }
    // Sends one request to process `i`; answers the body of a 200, else "".
    std::string Ask(std::size_t i, const std::string& method, const std::string& endpoint,
                    const std::string& form = "") {
        std::ifstream in(dir_ / "token");
        std::string token;
        std::getline(in, token);
        RawConnection c(ports_[i]);
        std::string request = method + " /ranking____" + token + "/" + endpoint +
                              " HTTP/1.1\r\nHost: x\r\n";
        if (method == "POST") {
            request += "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                       std::to_string(form.size()) + "\r\n";
        }
        c.Send(request + "\r\n" + form);
        const std::string response = c.ReadResponse(5000ms);
        return StatusOf(response) == 200 ? response.substr(response.find("\r\n\r\n") + 4) : "";
    }
    // Waits until process `i`'s ranking holds `text`; answers how long that took.
    std::optional<std::chrono::milliseconds> SeenBy(std::size_t i, const std::string& text) {
        const auto start = std::chrono::steady_clock::now();
        while (Ask(i, "GET", "home/ranking.json").find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() - start > 10s) {
                return std::nullopt;
            }
            std::this_thread::sleep_for(1ms);
        }
        return std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
    }

    TempDir dir_;
    std::optional<StorePlace> place_;
    std::vector<int> ports_;
};

TEST_P(ProcessesOnOneDatabase, WhatOneProcessTakesTheOthersShow) {
    const auto a = Start();
    const auto b = Start();
    ASSERT_GT(ports_[0], 0);
    ASSERT_GT(ports_[1], 0);
    const std::string created = Ask(0, "GET", "home/create_player_id.json");
    const auto at = created.find("\"id\":\"");
    ASSERT_NE(at, std::string::npos) << created;
    const std::string id = created.substr(at + 6, 32);
    // Each process's cache is warm before the other writes.
    Ask(0, "GET", "home/ranking.json");
    Ask(1, "GET", "home/ranking.json");
    ASSERT_EQ(Ask(0, "POST", "home/regist_if_new_record.json",
                  "id=" + id + "&chainAndN=5-3&score=321"),
              R"({"is_new_record":true})");
    const auto registered = SeenBy(1, R"("score":"321")");
    ASSERT_TRUE(registered) << "process b never showed a's registration";
    RecordProperty("registration_seen_after_ms", static_cast<int>(registered->count()));
    // A player made by one process is known to the other.
    // Both processes give the player one handle: the key beside the token.
    ASSERT_EQ(Ask(1, "POST", "home/update_player_name.json", "id=" + id + "&name=b"),
              R"({"name":"b","id":")" + id + R"(","handle":")" +
                  created.substr(created.find("\"handle\":\"") + 10, 32) + R"("})");
    const auto renamed = SeenBy(0, R"("name":"b")");
    ASSERT_TRUE(renamed) << "process a never showed b's rename";
    RecordProperty("rename_seen_after_ms", static_cast<int>(renamed->count()));
    // A record one process took is no record at the other.
    EXPECT_EQ(Ask(1, "POST", "home/regist_if_new_record.json",
                  "id=" + id + "&chainAndN=5-3&score=321"),
              R"({"is_new_record":false})");
    a->Signal(SIGTERM);
    b->Signal(SIGTERM);
    EXPECT_EQ(a->Wait(), 0);
    EXPECT_EQ(b->Wait(), 0);
}

TILEBACK_ON_BOTH_STORES(ProcessesOnOneDatabase);

} // namespace
} // namespace tileback::server::test
