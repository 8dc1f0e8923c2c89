// SPDX-License-Identifier: MIT
// What a public server meets: huge and endless requests, slow clients,
// crowds of idle connections, floods from one address. Each gets a clear
// 4xx or a closed connection, and everyone else is still served.

#include "StoreFixture.h"

#include <sys/resource.h>

#include <optional>
#include <thread>

namespace tileback::server::test {
namespace {

using namespace std::chrono_literals;

class BadInput : public ::testing::Test {
protected:
    void SetUp() override {
        store_ = place_.Open();
        RankingServer::Config config = TestServer::Defaults();
        config.threads = 48;
        config.limits.request = request_;
        config.limits.idle = idle_;
        config.limits.connectionsPerClient = 16;
        config.rate = rate_;
        server_ = std::make_unique<TestServer>(*store_, config);
    }

    // A ranking request on its own connection from `source`, answered at
    // all: the limit only ends a wait for a server that never answers. Once
    // it is answered, the listener has taken every connection made before
    // (it takes them first come, first served).
    bool ServedFrom(const char* source, std::chrono::milliseconds within = 30s) {
        RawConnection c(Server().Port(), source);
        return c.Send("GET " + Server().Base() + "home/ranking.json HTTP/1.1\r\nHost: x\r\n\r\n") &&
               StatusOf(c.ReadResponse(within)) == 200;
    }
    std::string Head(const std::string& method, const std::string& endpoint) const {
        return method + " " + server_->Base() + endpoint + " HTTP/1.1\r\nHost: x\r\n";
    }
    TestServer& Server() { return *server_; }

    double rate_ = 0;
    std::chrono::milliseconds request_ = 1000ms;
    std::chrono::milliseconds idle_ = 1000ms;
    // Declared first and so destroyed last: the server goes before the store it uses, and the
    // store before its place.
    StorePlace place_{StoreKind::Sqlite};
    std::unique_ptr<RankingStore> store_;
    std::unique_ptr<TestServer> server_;
};

TEST_F(BadInput, AHugeBodyIsRefusedUnreadAndNothingIsStored) {
    const std::string id = Server().NewPlayer();
    const std::string form = "id=" + id + "&chainAndN=5-3&score=1&pad=";
    const std::string body = form + std::string(1 << 20, 'a');
    RawConnection c(Server().Port());
    ASSERT_TRUE(c.Connected());
    c.Send(Head("POST", "home/regist_if_new_record.json") +
           "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n");
    c.Send(body); // the server may close before all of it is taken
    const std::string response = c.ReadResponse(2000ms);
    EXPECT_TRUE(StatusOf(response) == 413 || response.empty()) << response;
    EXPECT_TRUE(c.ClosedWithin(2000ms));
    // Through an ordinary client too, just over the limit.
    const Reply over = Server().Post("home/regist_if_new_record.json",
                                     form + std::string(RankingServer::kMaxRegistBytes, 'a'));
    EXPECT_EQ(over.status, 413);
    // A rename carries no record: its limit is the small one.
    const Reply rename = Server().Post("home/update_player_name.json",
                                       "id=" + id + "&name=" +
                                           std::string(RankingServer::kMaxBodyBytes, 'a'));
    EXPECT_EQ(rename.status, 413);
    EXPECT_TRUE(ServedFrom("127.0.0.1"));
    EXPECT_EQ(Server().Get("home/ranking.json").body, "[]");
}

TEST_F(BadInput, AChunkedBodyOverTheLimitIsRefused) {
    const std::string id = Server().NewPlayer();
    RawConnection c(Server().Port());
    std::string chunk(2048, 'a');
    std::string request = Head("POST", "home/update_player_name.json") +
                          "Content-Type: application/x-www-form-urlencoded\r\n"
                          "Transfer-Encoding: chunked\r\n\r\n";
    request += "800\r\n" + chunk + "\r\n800\r\n" + chunk + "\r\n800\r\n" + chunk + "\r\n0\r\n\r\n";
    c.Send(request);
    const std::string response = c.ReadResponse(2000ms);
    EXPECT_TRUE(StatusOf(response) == 413 || response.empty()) << response;
    EXPECT_EQ(Server().Get("home/ranking.json").body, "[]");
}

TEST_F(BadInput, ASlowClientIsCutOffAtItsDeadlineWhileOthersAreServed) {
    RawConnection slow(Server().Port());
    const std::string request = Head("GET", "home/ranking.json") + "\r\n";
    const auto start = std::chrono::steady_clock::now();
    std::string received;
    std::size_t sent = 0;
    // A byte every 50 ms would take about eight seconds for the whole
    // request; the server allows 1 s. However slow the machine, the bytes
    // come no faster, so the deadline falls before the request is whole.
    for (; sent < request.size(); ++sent) {
        if (!slow.Send(request.substr(sent, 1))) {
            break;
        }
        received += slow.ReadUntilClosed(50ms);
        if (sent == 3) {
            // Served while the slow one still holds its connection open.
            EXPECT_TRUE(ServedFrom("127.0.0.2"));
            EXPECT_FALSE(slow.ClosedWithin(1ms)) << "the slow client was cut off first";
        }
        if (received.find("\r\n\r\n") != std::string::npos) {
            break;
        }
    }
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(StatusOf(received), 408) << received;
    EXPECT_LT(sent + 1, request.size()) << "cut off only once the request was whole";
    EXPECT_GE(took, 1000ms) << "cut off before its deadline";
    EXPECT_TRUE(slow.ClosedWithin(1500ms));
    EXPECT_NE(Server().LogText().find(" 408 0 "), std::string::npos);
}

TEST_F(BadInput, AnEndlessHeadIsCutOffAtItsBudget) {
    RawConnection c(Server().Port());
    std::string head = Head("GET", "home/ranking.json");
    for (int i = 0; i < 2000; ++i) {
        // Each line is 54 to 57 bytes, about 113 kB in all, and the blank line that would end the
        // head never comes.
        head += "X-Filler-" + std::to_string(i) + ": " + std::string(40, 'v') + "\r\n";
    }
    c.Send(head);
    const std::string response = c.ReadResponse(2000ms);
    // httplib answers a head it could not read whole 400; one cut off in its
    // first line gets 431.
    EXPECT_TRUE(StatusOf(response) == 400 || StatusOf(response) == 431) << response.substr(0, 100);
    EXPECT_TRUE(c.ClosedWithin(2000ms));
    // One very long line (no newline at all) too.
    RawConnection line(Server().Port());
    line.Send("GET /" + std::string(100000, 'a'));
    EXPECT_TRUE(line.ClosedWithin(2000ms));
    EXPECT_TRUE(ServedFrom("127.0.0.1"));
}

TEST_F(BadInput, MalformedRequestsAreAnswered400AndClosed) {
    for (const std::string& request : {
             // The third request holds a NUL, so its length of 20 is given; without it the string
             // would end after "GET /".
             std::string("GARBAGE\r\n\r\n"),
             std::string("GET\r\n\r\n"),
             std::string("GET /\0/ HTTP/1.1\r\n\r\n", 20),
         }) {
        RawConnection c(Server().Port());
        c.Send(request);
        const std::string response = c.ReadResponse(2000ms);
        EXPECT_EQ(StatusOf(response), 400) << request << " -> " << response;
        EXPECT_TRUE(c.ClosedWithin(2000ms)) << request;
    }
    // A body with a bad length, and a form of bad percent-encoding.
    RawConnection c(Server().Port());
    c.Send(Head("POST", "home/update_player_name.json") +
           "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 1x\r\n\r\nid=a");
    EXPECT_EQ(StatusOf(c.ReadResponse(2000ms)), 400);
    EXPECT_TRUE(ServedFrom("127.0.0.1"));
}

TEST_F(BadInput, PipelinedRequestsAreAnsweredInOrder) {
    RawConnection c(Server().Port());
    const std::string get = Head("GET", "home/ranking.json") + "\r\n";
    const std::string create = Head("GET", "home/create_player_id.json") + "\r\n";
    // All three arrive in one write. The middle answer differs from its neighbours, so a swap
    // would show, and creating a player adds no row, so the third is still empty.
    c.Send(get + create + get);
    const std::string first = c.ReadResponse(2000ms);
    const std::string second = c.ReadResponse(2000ms);
    const std::string third = c.ReadResponse(2000ms);
    EXPECT_NE(first.find("\r\n\r\n[]"), std::string::npos) << first;
    EXPECT_NE(second.find(R"({"name":)"), std::string::npos) << second;
    EXPECT_NE(third.find("\r\n\r\n[]"), std::string::npos) << third;
}

// Connections may wait between requests far longer than any test waits, so
// that only the share of each client address keeps a crowd from taking every
// worker: another address served at all was served beside the crowd.
class Crowded : public BadInput {
protected:
    void SetUp() override {
        idle_ = std::chrono::minutes(10);
        BadInput::SetUp();
    }
};

TEST_F(Crowded, ThousandsOfConnectionsLeftOpenDoNotStarveOthers) {
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
    getrlimit(RLIMIT_NOFILE, &files);
    // Each connection costs this process two descriptors (both ends).
    const std::size_t count = std::min<std::size_t>(2000, (files.rlim_cur - 100) / 2);
    ASSERT_GE(count, 400u) << "too few file descriptors";
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (std::size_t i = 0; i < count; ++i) {
        idle.push_back(std::make_unique<RawConnection>(Server().Port()));
    }
    // Another address is served at once...
    EXPECT_TRUE(ServedFrom("127.0.0.2"));
    EXPECT_TRUE(ServedFrom("127.0.0.3"));
    // ...and the crowd's connections beyond its share are closed unread.
    std::size_t closed = 0;
    for (auto& c : idle) {
        closed += c->ClosedWithin(1ms) ? 1 : 0;
    }
    EXPECT_GE(closed, count - 2 * 16) << "of " << count;
    idle.clear();
    EXPECT_TRUE(ServedFrom("127.0.0.1"));
}

TEST(SlowClients, ACrowdOfHalfSentRequestsHoldsUpNobodyElse) {
    // A deadline far off, so the crowd is still there when the fresh request comes.
    RankingServer::Config config = TestServer::Defaults();
    config.limits.request = 60s;
    config.limits.idle = 60s;
    config.limits.connectionsPerClient = 16;
    StorePlace place(StoreKind::Sqlite);
    auto store = place.Open();
    TestServer server(*store, config);
    const std::string head = "GET " + server.Base() + "home/ranking.json HTTP/1.1\r\nHost: x\r\n";
    // 300 connections from 30 addresses, each with a request begun and not ended.
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int address = 0; address < 30; ++address) {
        const std::string source = "127.0.1." + std::to_string(address + 1);
        for (int i = 0; i < 10; ++i) {
            slow.push_back(std::make_unique<RawConnection>(server.Port(), source.c_str()));
            ASSERT_TRUE(slow.back()->Send(head.substr(0, 20 + static_cast<std::size_t>(i))));
        }
    }
    for (int fresh = 0; fresh < 3; ++fresh) {
        RawConnection c(server.Port(), "127.0.0.2");
        ASSERT_TRUE(c.Send(head + "\r\n"));
        EXPECT_EQ(StatusOf(c.ReadResponse(5000ms)), 200);
    }
    // The crowd was held, not shed, and its requests still finish.
    std::size_t open = 0;
    for (auto& c : slow) {
        open += c->ClosedWithin(0ms) ? 0 : 1;
    }
    EXPECT_EQ(open, slow.size());
    RawConnection& last = *slow.back();
    ASSERT_TRUE(last.Send(head.substr(29) + "\r\n"));
    EXPECT_EQ(StatusOf(last.ReadResponse(5000ms)), 200);
    slow.clear();
}

class RateLimited : public BadInput {
protected:
    void SetUp() override {
        rate_ = 5; // bursts of 10
        BadInput::SetUp();
    }
};

TEST_F(RateLimited, AFloodFromOneAddressIsAnswered429WithRetryAfter) {
    RawConnection c(Server().Port());
    const std::string get = Head("GET", "home/ranking.json") + "\r\n";
    // Ten refusals end the flood. The bucket refills while it goes on, a
    // token in 200 ms: the flood may have that many more served than its
    // burst, counted from the time it took.
    const auto start = std::chrono::steady_clock::now();
    int served = 0;
    int refusals = 0;
    std::optional<std::string> refused;
    for (int i = 0; refusals < 10 && i < 1000; ++i) {
        c.Send(get);
        const std::string response = c.ReadResponse(2000ms);
        if (StatusOf(response) == 200) {
            ++served;
        } else {
            ++refusals;
            refused = refused.value_or(response);
        }
    }
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(served, 10);
    EXPECT_LE(served, 10 + static_cast<int>(took * rate_)) << "in " << took << " s";
    ASSERT_TRUE(refused) << served << " served, none refused";
    EXPECT_EQ(StatusOf(*refused), 429) << *refused;
    EXPECT_NE(refused->find("Retry-After: 1\r\n"), std::string::npos) << *refused;
    // Others are not held back, and the flood's bucket refills (asked on a
    // connection of its own: the flood's may have been idle past its limit).
    EXPECT_TRUE(ServedFrom("127.0.0.2"));
    std::this_thread::sleep_for(250ms);
    RawConnection again(Server().Port());
    again.Send(get);
    EXPECT_EQ(StatusOf(again.ReadResponse(2000ms)), 200);
}

TEST_F(BadInput, TheLogHasOneLineARequestAndNeverTheToken) {
    const std::string token = Server().Token();
    std::string nearly = token;
    // Changed in the middle, so long runs on both sides still equal the real token and must not
    // reach the log either.
    nearly[50] = 'x';
    Server().Get("home/ranking.json");
    Server().GetPath("/ranking____" + nearly + "/home/ranking.json");
    Server().GetPath("/ranking____" + token + "x/home/ranking.json");
    Server().GetPath("/x/ranking____" + token + "/home/ranking.json");
    Server().Post("home/update_player_name.json", "id=1&name=2");
    Server().GetPath("/%0Afake%20line");
    const std::string log = Server().LogText();
    // Six requests, six lines: the encoded newline in the last path must not start a seventh.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 6) << log;
    // Windows of 12 characters, 4 apart, so any leaked run of 15 or more contains a whole window
    // and is found.
    for (std::size_t i = 0; i + 12 <= token.size(); i += 4) {
        ASSERT_EQ(log.find(token.substr(i, 12)), std::string::npos) << log;
        ASSERT_EQ(log.find(nearly.substr(i, 12)), std::string::npos) << log;
    }
    EXPECT_NE(log.find("/ranking____<token>/home/ranking.json 200 2 "), std::string::npos) << log;
    EXPECT_NE(log.find("404 0 "), std::string::npos);
    EXPECT_NE(log.find("400 "), std::string::npos);
}

// A request has the server's own time to arrive whole: here only the stop
// is in question, however long the steps around it take.
class Stopping : public BadInput {
protected:
    void SetUp() override {
        request_ = TestServer::Defaults().limits.request;
        BadInput::SetUp();
    }
};

TEST_F(Stopping, LetsARequestInFlightFinish) {
    RawConnection c(Server().Port());
    const std::string request = Head("GET", "home/ranking.json") + "\r\n";
    c.Send(request.substr(0, 20));
    // Answered on a later connection: this one is taken, its first bytes in.
    ASSERT_TRUE(ServedFrom("127.0.0.2"));
    std::thread stopper([&] { Server().Server().Stop(); });
    // The rest comes once the server takes no more connections.
    EXPECT_TRUE(RefusedWithin(Server().Port(), 30s));
    c.Send(request.substr(20));
    const std::string response = c.ReadResponse(2000ms);
    stopper.join();
    EXPECT_EQ(StatusOf(response), 200) << response;
    EXPECT_NE(response.find("Connection: close"), std::string::npos) << response;
    EXPECT_FALSE(Server().Server().Running());
}

} // namespace
} // namespace tileback::server::test
