// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string>

namespace tileback::server::test {

// A throwaway PostgreSQL cluster for the tests: initdb and pg_ctl from
// /usr/lib/postgresql/VERSION/bin, in a folder under /tmp, on a free loopback
// port, run as the "postgres" user when the tests run as root (PostgreSQL
// refuses to run as root). Made at first use, stopped and removed when the
// test program ends. When it cannot start, Problem() says why, and the tests
// that need it skip with that message.
class PostgresCluster {
public:
    static PostgresCluster& Shared();
    ~PostgresCluster();
    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;

    bool Ok() const { return problem_.empty(); }
    const std::string& Problem() const { return problem_; }
    // A URL of the cluster whose search path is a new, empty schema, so that
    // each test starts with no tables.
    std::string FreshSchemaUrl();

private:
    PostgresCluster();
    void Start();
    int Run(const std::string& command) const;

    std::filesystem::path dir_;
    std::filesystem::path bin_;
    std::string asPostgres_;
    int port_ = 0;
    std::string url_;
    std::string problem_;
    bool started_ = false;
    int schemas_ = 0;
};

} // namespace tileback::server::test
