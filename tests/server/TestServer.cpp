// SPDX-License-Identifier: MIT
#include "TestServer.h"

#include "PostgresCluster.h"
#include "server/AccessToken.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

namespace tileback::server::test {

namespace {
// A peer that closes first must fail a write, not end the test program.
const bool kPipeIgnored = (std::signal(SIGPIPE, SIG_IGN), true);
} // namespace

// Ends up in the names of parameterised tests, where GoogleTest takes only letters, digits and
// underscores.
std::string KindName(StoreKind kind) {
    return kind == StoreKind::Sqlite ? "sqlite" : "postgres";
}

StorePlace::StorePlace(StoreKind kind) {
    // The SQLite file sits in this object's own folder and goes with it, so a StorePlace has to
    // outlive the stores opened from it.
    db_ = kind == StoreKind::Sqlite ? (dir_ / "ranking.sqlite3").string()
                                    : PostgresCluster::Shared().FreshSchemaUrl();
}

std::unique_ptr<RankingStore> StorePlace::Open(Unverified unverified) const {
    return RankingStore::Open(db_, 16, "", unverified);
}

std::string Reply::Header(const std::string& name) const {
    const auto it = headers.find(name);
    return it == headers.end() ? "" : it->second;
}

RankingServer::Config TestServer::Defaults() {
    RankingServer::Config config;
    // Port 0 lets the system pick a free port, so servers can run side by side; Port() tells which
    // one it was.
    config.port = 0;
    config.rate = 0;
    config.threads = 64;
    config.handleKey = kHandleKey;
    config.rounds.scenesDir = std::string(TILEBACK_SOURCE_DIR) + "/scenes-data";
    config.rounds.key = "a round key for tests";
    // Every answer about standings reflects the writes before it.
    config.standingsStaleFor = std::chrono::milliseconds(0);
    return config;
}

std::string TestServer::Handle(const std::string& id) {
    // Matches what a server shows only if its config kept kHandleKey; under another handleKey the
    // same id has another handle.
    return PlayerHandles(kHandleKey).Of(id);
}

// The store is held by reference and must outlive this object. Members are built in declaration
// order, folder, log, token, server, and destroyed in reverse, so the log and its folder are still
// there while the server goes down.
TestServer::TestServer(RankingStore& store, RankingServer::Config config)
    : logFile_((dir_ / "ranking.log").string()), log_(std::make_unique<RequestLog>(logFile_)),
      token_(std::string(50, 'T') + std::string(50, '7')) {
    server_ = std::make_unique<RankingServer>(config, store, AccessToken(token_), *log_);
    server_->Start();
}

TestServer::~TestServer() {
    server_->Stop();
}

std::string TestServer::Base() const {
    return std::string("/") + RankingServer::kDirectory + "____" + token_ + "/";
}

namespace {

Reply ToReply(const httplib::Result& result) {
    Reply r;
    // Without an answer the Reply keeps its defaults, so a failed connection or a timeout reads as
    // status 0.
    if (result) {
        r.status = result->status;
        r.body = result->body;
        r.headers = result->headers;
    }
    return r;
}

} // namespace

Reply TestServer::GetPath(const std::string& path) const {
    // A new client for each call means a new connection each time; no state carries over between
    // requests.
    httplib::Client client("127.0.0.1", Port());
    client.set_read_timeout(10, 0);
    return ToReply(client.Get(path.c_str()));
}

Reply TestServer::PostPath(const std::string& path, const std::string& body,
                           const std::string& type) const {
    httplib::Client client("127.0.0.1", Port());
    client.set_read_timeout(10, 0);
    return ToReply(client.Post(path.c_str(), body, type.c_str()));
}

std::string TestServer::NewPlayer() const {
    const Reply r = Get("home/create_player_id.json");
    EXPECT_EQ(r.status, 200) << r.body;
    return nlohmann::json::parse(r.body, nullptr, false).value("id", "");
}

bool TestServer::Register(const std::string& id, const std::string& chainAndN, int score) const {
    // Id and chainAndN go into the form unencoded, so they must hold no characters special to a
    // form, such as & or %.
    const Reply r = Post("home/regist_if_new_record.json", "id=" + id + "&chainAndN=" + chainAndN +
                                                               "&score=" + std::to_string(score));
    EXPECT_EQ(r.status, 200) << r.body;
    const auto json = nlohmann::json::parse(r.body, nullptr, false);
    // Text that is not JSON parses to a discarded value instead of throwing; the is_object() test
    // keeps value() from throwing on it.
    return json.is_object() && json.value("is_new_record", false);
}

Reply TestServer::Rename(const std::string& id, const std::string& name) const {
    return Post("home/update_player_name.json", "id=" + id + "&name=" + FormEncode(name));
}

nlohmann::json TestServer::Ranking() const {
    const Reply r = Get("home/ranking.json");
    EXPECT_EQ(r.status, 200) << r.body;
    return nlohmann::json::parse(r.body, nullptr, false);
}

std::string TestServer::LogText() {
    // Lines still held by the log would be missing from the file without this.
    log_->Flush();
    std::ifstream in(logFile_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Works byte by byte, so a UTF-8 character becomes several escapes: も, bytes E3 82 82, gives
// %E3%82%82. A space gives %20, not +.
std::string FormEncode(std::string_view value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : value) {
        // Where char is signed, a byte such as E3 is negative, and shifting it would index outside
        // kHex.
        const auto b = static_cast<unsigned char>(c);
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
        if (plain) {
            out.push_back(c);
        } else {
            out.push_back('%');
            out.push_back(kHex[b >> 4]);
            out.push_back(kHex[b & 0x0f]);
        }
    }
    return out;
}

RawConnection::RawConnection(int port, const char* source) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    inet_pton(AF_INET, source, &from.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    // The source port stays 0, so the system picks one; binding first is what fixes the source
    // address.
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&from), sizeof(from)) != 0 ||
        ::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof(to)) != 0) {
        ::close(fd_);
        // Makes Connected() false and keeps the destructor from closing the descriptor twice.
        fd_ = -1;
    }
}

RawConnection::~RawConnection() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

bool RawConnection::Send(std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // send() may take only part of the bytes, so the loop goes on from where it stopped.
        const ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

namespace {

// Reads what is there within `ms`; false when the peer closed or failed.
bool ReadSome(int fd, std::string& into, int ms) {
    pollfd p{fd, POLLIN, 0};
    // Silence counts as still open, so callers must watch their own deadline.
    if (::poll(&p, 1, ms) <= 0) {
        return true;
    }
    char chunk[8192];
    const ssize_t n = ::recv(fd, chunk, sizeof(chunk), 0);
    if (n <= 0) {
        return false;
    }
    into.append(chunk, static_cast<std::size_t>(n));
    return true;
}

// Never negative, since poll() would take a negative timeout as waiting forever.
int MsLeft(std::chrono::steady_clock::time_point until) {
    return static_cast<int>(
        std::max<long long>(0, std::chrono::duration_cast<std::chrono::milliseconds>(
                                   until - std::chrono::steady_clock::now())
                                   .count()));
}

} // namespace

std::string RawConnection::ReadUntilClosed(std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (MsLeft(until) > 0 && ReadSome(fd_, buffer_, MsLeft(until))) {
    }
    // Hands over bytes left from earlier reads too, and empties the buffer for the next call.
    return std::exchange(buffer_, {});
}

bool RawConnection::ClosedWithin(std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    do {
        // Looks at least once, for 1 ms or more, even with a zero timeout. Bytes that arrive
        // meanwhile stay in buffer_ for a later read.
        if (!ReadSome(fd_, buffer_, std::max(1, MsLeft(until)))) {
            return true;
        }
    } while (MsLeft(until) > 0);
    return false;
}

std::string RawConnection::ReadResponse(std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (true) {
        const auto headEnd = buffer_.find("\r\n\r\n");
        if (headEnd != std::string::npos) {
            std::size_t length = 0;
            const auto at = buffer_.find("Content-Length: ");
            // A match past the head belongs to the body or to a following answer; without the
            // header the body counts as empty.
            if (at != std::string::npos && at < headEnd) {
                length = std::stoul(buffer_.substr(at + 16));
            }
            // For a 34-byte head, its blank line and "Content-Length: 2", 34 + 4 + 2 = 40 bytes
            // must be there. Anything beyond them stays buffered for the next call.
            if (buffer_.size() >= headEnd + 4 + length) {
                std::string response = buffer_.substr(0, headEnd + 4 + length);
                buffer_.erase(0, headEnd + 4 + length);
                return response;
            }
        }
        // On a timeout or close the partial answer stays in buffer_, where ReadUntilClosed can
        // still fetch it.
        if (MsLeft(until) == 0 || !ReadSome(fd_, buffer_, MsLeft(until))) {
            return "";
        }
    }
}

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    // The condition is tested before the clock, so one that already holds succeeds even with a
    // zero limit.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool RefusedWithin(int port, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    // The temporary connection is closed as soon as the condition is evaluated, so none stays open
    // during the sleep.
    while (RawConnection(port, "127.0.0.9").Connected()) {
        if (std::chrono::steady_clock::now() >= until) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

int StatusOf(const std::string& response) {
    // The prefix is 9 characters and the code 3, hence 12: "HTTP/1.1 404 Not Found" gives 404. The
    // empty string of a ReadResponse that timed out gives 0.
    if (response.rfind("HTTP/1.1 ", 0) != 0 || response.size() < 12) {
        return 0;
    }
    return std::atoi(response.c_str() + 9);
}

} // namespace tileback::server::test
