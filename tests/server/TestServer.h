// SPDX-License-Identifier: MIT
#pragma once

#include "TempDir.h"
#include "server/PlayerHandles.h"
#include "server/RankingServer.h"
#include "server/RankingStore.h"
#include "server/RequestLog.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace tileback::server::test {

enum class StoreKind { Sqlite, Postgres };
std::string KindName(StoreKind kind);

// Where a test's ranking lives: a new SQLite file, or a new schema of the
// shared throwaway PostgreSQL cluster (check PostgresCluster::Shared().Ok()
// first). Open() may be called again for a second store on the same data,
// as a second server process would have.
class StorePlace {
public:
    explicit StorePlace(StoreKind kind);
    // Opened to show every row unless told otherwise: most tests look at
    // the ranking's rules apart from what it hides.
    std::unique_ptr<RankingStore> Open(Unverified unverified = Unverified::Accept) const;
    const std::string& Db() const { return db_; }

private:
    TempDir dir_;
    std::string db_;
};

// An HTTP answer as the tests look at it.
struct Reply {
    int status = 0; // 0: no answer (connection failed or closed)
    std::string body;
    httplib::Headers headers;
    std::string Header(const std::string& name) const;
};

// A ranking server on a free loopback port of this process, with a known
// token and its log in a temporary file, and a client for it.
class TestServer {
public:
    static RankingServer::Config Defaults();
    // The handle key of Defaults(), and the public handle of `id` under it.
    static constexpr const char* kHandleKey = "the tests' handle key";
    static std::string Handle(const std::string& id);

    explicit TestServer(RankingStore& store, RankingServer::Config config = Defaults());
    ~TestServer();

    // The base path, "/ranking____<token>/".
    std::string Base() const;
    int Port() const { return server_->Port(); }
    const std::string& Token() const { return token_; }
    RankingServer& Server() { return *server_; }

    Reply Get(const std::string& endpoint) const { return GetPath(Base() + endpoint); }
    Reply Post(const std::string& endpoint, const std::string& form,
               const std::string& type = "application/x-www-form-urlencoded") const {
        return PostPath(Base() + endpoint, form, type);
    }
    Reply GetPath(const std::string& path) const;
    Reply PostPath(const std::string& path, const std::string& body, const std::string& type) const;

    // The id of a new player.
    std::string NewPlayer() const;
    // Registers and answers is_new_record; fails the test on any other answer.
    bool Register(const std::string& id, const std::string& chainAndN, int score) const;
    Reply Rename(const std::string& id, const std::string& name) const;
    nlohmann::json Ranking() const;

    // Everything logged so far.
    std::string LogText();

private:
    TempDir dir_;
    std::string logFile_;
    std::unique_ptr<RequestLog> log_;
    std::string token_;
    std::unique_ptr<RankingServer> server_;
};

// Percent-encodes a form value from its bytes (the way libcurl does).
std::string FormEncode(std::string_view value);

// A plain TCP connection for sending what no HTTP client would.
class RawConnection {
public:
    // Connects to 127.0.0.1:`port` from `source` (any 127.x.y.z address).
    explicit RawConnection(int port, const char* source = "127.0.0.1");
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool Connected() const { return fd_ >= 0; }
    bool Send(std::string_view bytes);
    // What arrives until the peer closes or `timeout` passes.
    std::string ReadUntilClosed(std::chrono::milliseconds timeout);
    // Whether the peer closed (or reset) within `timeout`.
    bool ClosedWithin(std::chrono::milliseconds timeout);
    // One whole answer (head and Content-Length body); empty if none came in time.
    std::string ReadResponse(std::chrono::milliseconds timeout);

private:
    int fd_ = -1;
    std::string buffer_;
};

// The status code of an answer's first line, or 0.
int StatusOf(const std::string& response);

// Polls `done` every millisecond or so until it holds; false if it still
// does not after `limit`, which only ends a wait for what never comes.
bool WaitUntil(const std::function<bool()>& done,
               std::chrono::milliseconds limit = std::chrono::seconds(30));

// Waits until connections to 127.0.0.1:`port` are refused, as they are once
// a server has closed its listening socket; false if they are still taken
// after `limit`. The connections it tries come from 127.0.0.9 and send nothing.
bool RefusedWithin(int port, std::chrono::milliseconds limit);

} // namespace tileback::server::test
