// SPDX-License-Identifier: MIT
#include "PostgresCluster.h"

#include <libpq-fe.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace tileback::server::test {

namespace {

int FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t len = sizeof(a);
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0) {
        port = ntohs(a.sin_port);
    }
    ::close(fd);
    return port;
}

std::string Tail(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    std::string last;
    while (std::getline(in, line)) {
        if (!line.empty()) {
            last = line;
        }
    }
    return last;
}

} // namespace

PostgresCluster& PostgresCluster::Shared() {
    static PostgresCluster cluster;
    return cluster;
}

PostgresCluster::PostgresCluster() {
    Start();
}

int PostgresCluster::Run(const std::string& command) const {
    return std::system((asPostgres_ + command).c_str());
}

void PostgresCluster::Start() {
    std::error_code ec;
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", ec)) {
        if (std::filesystem::exists(entry.path() / "bin" / "initdb")) {
            found.push_back(entry.path() / "bin");
        }
    }
    if (found.empty()) {
        problem_ = "initdb not found under /usr/lib/postgresql (install postgresql; scripts/setup "
                   "does)";
        return;
    }
    std::sort(found.begin(), found.end());
    bin_ = found.back();

    std::string pattern = "/tmp/tileback-pg-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        problem_ = "cannot make a temporary folder";
        return;
    }
    dir_ = pattern;
    if (::geteuid() == 0) {
        const passwd* pw = ::getpwnam("postgres");
        if (!pw) {
            problem_ = "running as root, and there is no postgres user to run the cluster as";
            return;
        }
        if (::chown(dir_.c_str(), pw->pw_uid, pw->pw_gid) != 0) {
            problem_ = "cannot hand the temporary folder to the postgres user";
            return;
        }
        asPostgres_ = "runuser -u postgres -- ";
    }
    const std::string data = (dir_ / "data").string();
    const std::string initLog = (dir_ / "initdb.log").string();
    if (Run((bin_ / "initdb").string() + " -D " + data +
            " -U postgres -A trust -E UTF8 --locale=C --no-sync >" + initLog + " 2>&1") != 0) {
        problem_ = "initdb failed: " + Tail(initLog);
        return;
    }
    port_ = FreePort();
    const std::string serverLog = (dir_ / "server.log").string();
    std::ostringstream options;
    options << "-c listen_addresses=127.0.0.1 -p " << port_ << " -k " << dir_.string()
            << " -c fsync=off -c synchronous_commit=off -c full_page_writes=off"
            << " -c max_connections=300";
    if (Run((bin_ / "pg_ctl").string() + " -D " + data + " -l " + serverLog + " -w -t 30 -o '" +
            options.str() + "' start >/dev/null 2>&1") != 0) {
        problem_ = "pg_ctl start failed: " + Tail(serverLog);
        return;
    }
    started_ = true;
    url_ = "postgresql://postgres@127.0.0.1:" + std::to_string(port_) + "/postgres";
    PGconn* c = PQconnectdb(url_.c_str());
    if (PQstatus(c) != CONNECTION_OK) {
        problem_ = std::string("cannot connect: ") + PQerrorMessage(c);
    }
    PQfinish(c);
}

PostgresCluster::~PostgresCluster() {
    if (started_) {
        Run((bin_ / "pg_ctl").string() + " -D " + (dir_ / "data").string() +
            " -m immediate -w stop >/dev/null 2>&1");
    }
    if (!dir_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
}

std::string PostgresCluster::FreshSchemaUrl() {
    const std::string schema = "t" + std::to_string(::getpid()) + "_" + std::to_string(++schemas_);
    PGconn* c = PQconnectdb(url_.c_str());
    PGresult* r = PQexec(c, ("CREATE SCHEMA " + schema).c_str());
    PQclear(r);
    PQfinish(c);
    return url_ + "?options=-c%20search_path%3D" + schema;
}

} // namespace tileback::server::test
