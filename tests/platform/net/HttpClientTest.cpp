// SPDX-License-Identifier: MIT
#include "platform/net/HttpClient.h"

#include "support/HttpTestServer.h"
#include "support/NetFrames.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace platform::net {
namespace {

using namespace std::chrono_literals;
using platform::testing::HttpTestServer;
using platform::testing::kTestToken;
using platform::testing::NetFrames;

// What one subscription heard.
struct Heard {
    int items = 0;
    int errors = 0;
    int completions = 0;
    std::optional<HttpResponse> response;
    // Starts at -1 because 0 is a real outcome: a failure without an HTTP status. A value still at
    // -1 means no HttpError was heard.
    int errorStatus = -1;
    std::string errorMessage;

    bool Ended() const { return errors + completions > 0; }
    // Checks all three counts, so a repeated item, a missing completion or an error after the item
    // fails it as well.
    bool OneSuccess() const { return items == 1 && completions == 1 && errors == 0; }
    bool OneFailure() const { return items == 0 && completions == 0 && errors == 1; }
};

// The callbacks write into `heard` by reference, so it has to stay alive for as long as the
// subscription can still deliver.
Disposable Listen(const rx::Observable<HttpResponse>& stream, Heard& heard) {
    return stream.Subscribe(
        [&heard](const HttpResponse& r) {
            ++heard.items;
            heard.response = r;
        },
        [&heard](std::exception_ptr e) {
            ++heard.errors;
            // An exception_ptr can only be looked into by throwing it again. Anything but an
            // HttpError is counted and otherwise swallowed, which leaves errorStatus at -1 and
            // fails a later check of the status.
            try {
                std::rethrow_exception(e);
            } catch (const HttpError& error) {
                heard.errorStatus = error.Status();
                heard.errorMessage = error.what();
            } catch (...) {
            }
        },
        [&heard] { ++heard.completions; });
}

class HttpClientTest : public ::testing::Test {
protected:
    std::string Url(const std::string& path = "home/ranking.json") const {
        return server.BaseUrl() + path;
    }
    // Polls until `heard` ends, then some more frames to show nothing else comes.
    void RunToEnd(const Heard& heard) {
        // A failed ASSERT returns from this helper only, not from the test. Tests that go on to
        // read heard.response therefore assert the outcome themselves first.
        ASSERT_TRUE(frames.RunUntil([&] { return heard.Ended(); })) << "no outcome in time";
        frames.RunFor(30ms);
    }

    // Members are destroyed in reverse order: first the frames that refer to the client, then the
    // client, and the server last.
    HttpTestServer server;
    HttpClient client;
    NetFrames frames{client};
};

TEST_F(HttpClientTest, NothingIsSentUntilASubscriptionAndEachSubscriptionSendsItsOwn) {
    rx::Observable<HttpResponse> stream = client.Send(HttpRequest::Get(Url()));
    // Frames run here with nobody subscribed, so a request sent by Send itself would have reached
    // the server by the count below.
    frames.RunFor(50ms);
    EXPECT_EQ(server.RequestCount(), 0u);
    Heard first;
    Heard second;
    Disposable a = Listen(stream, first);
    Disposable b = Listen(stream, second);
    EXPECT_EQ(first.items + first.errors + second.items + second.errors, 0)
        << "outcomes come from Poll, never from Subscribe";
    ASSERT_TRUE(frames.RunUntil([&] { return first.Ended() && second.Ended(); }));
    EXPECT_TRUE(first.OneSuccess());
    EXPECT_TRUE(second.OneSuccess());
    EXPECT_EQ(server.RequestCount(), 2u);
    EXPECT_EQ(client.InFlight(), 0u);
}

TEST_F(HttpClientTest, SendsExactlyTheMethodPathAndBodyWithNoHeadersOfItsOwn) {
    server.Answer(200, R"({"ok":true})");
    const struct {
        HttpRequest request;
        std::string method;
        std::string contentType;
        std::string body;
    } cases[] = {
        {HttpRequest::Get(Url("home/ranking.json")), "GET", "", ""},
        {HttpRequest::PostForm(Url("home/update_player_name.json"),
                               {{"id", "a b"}, {"name", "名前"}}),
         "POST", "application/x-www-form-urlencoded", "id=a%20b&name=%E5%90%8D%E5%89%8D"},
        {HttpRequest::PostForm(Url("x"), {}), "POST", "application/x-www-form-urlencoded", ""},
    };
    // Headers libcurl or the transport add; nothing else may appear.
    const std::set<std::string> allowed = {"Host",           "Accept",      "Content-Type",
                                           "Content-Length", "REMOTE_ADDR", "REMOTE_PORT",
                                           "LOCAL_ADDR",     "LOCAL_PORT"};
    for (const auto& c : cases) {
        // The server counts over all rows, so each row measures from where the last one ended.
        const std::size_t before = server.RequestCount();
        Heard heard;
        Disposable d = Listen(client.Send(c.request), heard);
        RunToEnd(heard);
        ASSERT_TRUE(heard.OneSuccess()) << c.request.url;
        EXPECT_EQ(heard.response->status, 200);
        EXPECT_EQ(heard.response->body, R"({"ok":true})");
        ASSERT_EQ(server.RequestCount(), before + 1);
        const auto seen = server.Requests().back();
        EXPECT_EQ(seen.method, c.method);
        // The expected target is the URL without scheme, host and port: everything from
        // "/tileback" on.
        EXPECT_EQ(seen.target, c.request.url.substr(c.request.url.find("/tileback")));
        EXPECT_EQ(seen.Header("Content-Type"), c.contentType);
        EXPECT_EQ(seen.body, c.body);
        // The REMOTE_ and LOCAL_ names are added to the request by httplib on the server side and
        // are never sent. Any name outside the set fails, so a new default header in the client
        // has to be allowed here on purpose.
        for (const auto& [name, value] : seen.headers) {
            EXPECT_TRUE(allowed.count(name)) << c.method << " sent header " << name;
        }
    }
}

TEST_F(HttpClientTest, StatusesOutside2xxFailWithTheirStatusAndRedirectsAreNotFollowed) {
    const struct {
        int status;
        bool ok;
    } cases[] = {{200, true},  {201, true},  {204, true}, {302, false},
                 {404, false}, {500, false}, {503, false}};
    for (const auto& c : cases) {
        server.Answer([&c](const httplib::Request& request, httplib::Response& response) {
            // A followed redirect would land here, get a 200 and look like a success. It would
            // also raise the request count by 2 instead of 1.
            if (request.path.ends_with("elsewhere")) {
                response.set_content("{}", "application/json");
                return;
            }
            response.status = c.status;
            if (c.status == 302) {
                response.set_header("Location", "/elsewhere");
            }
            // A 204 answer has no body by definition. The others carry JSON that reads like a good
            // result, so a failure has to come from the status and not from the content.
            if (c.status != 204) {
                response.set_content("{\"is_new_record\":true}", "application/json");
            }
        });
        const std::size_t before = server.RequestCount();
        Heard heard;
        Disposable d = Listen(client.Send(HttpRequest::Get(Url())), heard);
        RunToEnd(heard);
        EXPECT_EQ(server.RequestCount(), before + 1) << c.status;
        if (c.ok) {
            ASSERT_TRUE(heard.OneSuccess()) << c.status;
            EXPECT_EQ(heard.response->status, c.status);
        } else {
            ASSERT_TRUE(heard.OneFailure()) << c.status;
            EXPECT_EQ(heard.errorStatus, c.status);
            EXPECT_NE(heard.errorMessage.find("HTTP " + std::to_string(c.status)),
                      std::string::npos);
            // The token is part of the URL's path, so a message that quoted the whole URL would
            // leak it into logs.
            EXPECT_EQ(heard.errorMessage.find(kTestToken), std::string::npos);
        }
    }
}

TEST_F(HttpClientTest, ARefusedConnectionIsATransportFailureWithStatusZero) {
    // Built by hand, as the fixture's server does listen. The token is put in the path so that the
    // check below has something to find.
    const std::string url = "http://127.0.0.1:" + std::to_string(HttpTestServer::RefusedPort()) +
                            "/tileback____" + kTestToken + "/home/ranking.json";
    Heard heard;
    Disposable d = Listen(client.Send(HttpRequest::Get(url)), heard);
    RunToEnd(heard);
    ASSERT_TRUE(heard.OneFailure());
    EXPECT_EQ(heard.errorStatus, 0);
    EXPECT_EQ(heard.errorMessage.find(kTestToken), std::string::npos) << heard.errorMessage;
    // The message still names the method and the host, so leaving the token out does not make it
    // useless.
    EXPECT_NE(heard.errorMessage.find("GET http://127.0.0.1:"), std::string::npos)
        << heard.errorMessage;
}

TEST_F(HttpClientTest, AStalledServerFailsAtTheTotalTimeOutWhileFramesGoOn) {
    server.Answer([this](const httplib::Request&, httplib::Response& response) {
        server.Hold();
        response.set_content("{}", "application/json");
    });
    // The time 50 frames take here while a stalled transfer is in flight:
    // the time-out is four times that (and at least 0.3 s), so about 200
    // frames go by before it on any machine, however fast.
    double fiftyFrames = 0;
    {
        Heard probe;
        Disposable d = Listen(client.Send(HttpRequest::Get(Url())), probe);
        ASSERT_TRUE(frames.RunUntil([&] { return server.RequestCount() == 1; }));
        const auto start = std::chrono::steady_clock::now();
        int frameCount = 0;
        // The predicate counts its own calls and ends the run at the 50th; the transfer is stalled
        // all that time, so this measures what a frame costs while one is open.
        frames.RunUntil([&] { return ++frameCount == 50; });
        fiftyFrames =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ASSERT_FALSE(probe.Ended()) << "the stalled transfer ended within 50 frames";
    }
    // If 50 frames take 0.02 s, four times that is 0.08 and the limit is 0.3 s; if they take 0.2
    // s, it is 0.8 s.
    const double limit = std::max(0.3, 4 * fiftyFrames);
    // Set before the Send below, so that the new request runs under it; the probe ran under the
    // limits the client started with.
    client.SetLimits({.connectTimeout = 5.0, .totalTimeout = limit});
    Heard heard;
    Disposable d = Listen(client.Send(HttpRequest::Get(Url())), heard);
    const auto start = std::chrono::steady_clock::now();
    const std::int64_t firstFrame = frames.clock.FrameCount();
    // Waits up to 30 s beyond the limit, so that a slow machine fails only if the time-out never
    // comes.
    ASSERT_TRUE(
        frames.RunUntil([&] { return heard.Ended(); }, std::chrono::duration<double>(limit) + 30s))
        << "no outcome in time";
    frames.RunFor(30ms);
    const double waited =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_TRUE(heard.OneFailure());
    EXPECT_EQ(heard.errorStatus, 0);
    EXPECT_GE(waited, limit - 0.01);
    // A poll that waited on the socket would have run a handful of frames, not hundreds.
    EXPECT_GT(frames.clock.FrameCount() - firstFrame, 50) << "in " << waited << " s";
    EXPECT_EQ(heard.errorMessage.find(kTestToken), std::string::npos);
}

TEST(HttpClientConnect, AConnectionThatNeverCompletesFailsAtTheConnectTimeOut) {
    // A listener whose accept queue is full: the kernel drops further
    // connection attempts, so they hang in the handshake.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0, which lets the kernel pick a free one at bind; getsockname then writes the
    // real number back for the fillers and the URL.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    // Linux still lets one connection into a queue of length 0, so a single filler can fill it.
    // Nothing ever calls accept, so it stays full.
    ASSERT_EQ(::listen(listener, 0), 0);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
    std::vector<int> fillers;
    for (int i = 0; i < 4; ++i) {
        // Non-blocking, because the fillers that find no room would otherwise hold up this thread
        // in connect.
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        fillers.push_back(fd);
    }
    // The queue is full once one of them is connected (writable); the limit
    // only ends a wait for a handshake that never completes.
    std::vector<pollfd> waiting;
    for (int fd : fillers) {
        waiting.push_back({fd, POLLOUT, 0});
    }
    // Returns as soon as one filler is connected. Starting the client earlier could give it the
    // free place, and its connection would then complete.
    ASSERT_GT(::poll(waiting.data(), waiting.size(), 30'000), 0) << "no filler got in";
    // The two limits lie far apart, so the time waited tells which one ended the request: about
    // 0.3 s for connecting, 20 s for the whole.
    HttpClient client({.connectTimeout = 0.3, .totalTimeout = 20.0});
    NetFrames frames(client);
    const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/x";
    Heard heard;
    Disposable d = Listen(client.Send(HttpRequest::Get(url)), heard);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(frames.RunUntil([&] { return heard.Ended(); }, 5s));
    const double waited =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_TRUE(heard.OneFailure());
    EXPECT_EQ(heard.errorStatus, 0);
    EXPECT_GE(waited, 0.29);
    EXPECT_LT(waited, 5.0) << "the total time-out would have taken 20 s";
    for (int fd : fillers) {
        ::close(fd);
    }
    ::close(listener);
}

TEST_F(HttpClientTest, AnAnswerOverTheCapFailsAsSoonAsItShows) {
    client.SetLimits({.maxAnswerBytes = 1000});
    const struct {
        const char* name;
        std::size_t size; // 0: without end
        bool chunked;
        bool ok;
    } cases[] = {
        {"at the cap", 1000, false, true},     {"at the cap, chunked", 1000, true, true},
        {"one byte over", 1001, false, false}, {"one byte over, chunked", 1001, true, false},
        {"10 MB", 10'000'000, false, false},   {"without end", 0, true, false},
    };
    for (const auto& c : cases) {
        server.Answer([&c](const httplib::Request&, httplib::Response& response) {
            if (!c.chunked) {
                // The size is announced in Content-Length here, so the client can know of an
                // answer that is too large before its body. The chunked rows announce nothing, and
                // only counting the bytes can find them out.
                response.set_content(std::string(c.size, 'x'), "application/json");
                return;
            }
            // Shared, because the provider runs after this handler has returned and a local
            // counter would be gone by then.
            auto sent = std::make_shared<std::size_t>(0);
            response.set_chunked_content_provider(
                "application/json", [&c, sent](std::size_t, httplib::DataSink& sink) {
                    // For 1001 bytes the pieces are 500, 500 and 1, then 0 ends the answer. A size
                    // of 0 gives 500 each time and never reaches the end, so that answer stops
                    // only when the client hangs up.
                    const std::size_t left = c.size == 0 ? 500 : c.size - *sent;
                    const std::size_t n = std::min<std::size_t>(left, 500);
                    if (n == 0) {
                        sink.done();
                        return true;
                    }
                    *sent += n;
                    return sink.write(std::string(n, 'x').data(), n);
                });
        });
        Heard heard;
        Disposable d = Listen(client.Send(HttpRequest::Get(Url())), heard);
        RunToEnd(heard);
        if (c.ok) {
            ASSERT_TRUE(heard.OneSuccess()) << c.name;
            EXPECT_EQ(heard.response->body.size(), c.size);
        } else {
            ASSERT_TRUE(heard.OneFailure()) << c.name;
            // The server did answer, but an answer over the cap is reported with status 0 like a
            // transport failure, not with the status it came with.
            EXPECT_EQ(heard.errorStatus, 0) << c.name;
            EXPECT_NE(heard.errorMessage.find("larger than 1000 bytes"), std::string::npos)
                << c.name << ": " << heard.errorMessage;
        }
    }
}

TEST_F(HttpClientTest, AConnectionCutInTheBodyIsATransportFailure) {
    server.Answer([](const httplib::Request&, httplib::Response& response) {
        // Promises 1000 bytes, sends 7 and returns false, which makes httplib drop the connection.
        // The client has seen a good status by then, and the part of the body it got must not be
        // delivered as an item.
        response.set_content_provider(1000, "application/json",
                                      [](std::size_t, std::size_t, httplib::DataSink& sink) {
                                          sink.write("[{\"id\":", 7);
                                          return false;
                                      });
    });
    Heard heard;
    Disposable d = Listen(client.Send(HttpRequest::Get(Url())), heard);
    RunToEnd(heard);
    ASSERT_TRUE(heard.OneFailure());
    EXPECT_EQ(heard.errorStatus, 0);
}

TEST_F(HttpClientTest, DisposingAbortsTheTransferAndDeliversNothing) {
    server.Answer([this](const httplib::Request&, httplib::Response& response) {
        server.Hold();
        response.set_content("{}", "application/json");
    });
    Heard heard;
    Disposable d = Listen(client.Send(HttpRequest::Get(Url())), heard);
    // Waits until the request has reached the server, so that Dispose cuts a transfer under way
    // and not one still to be sent.
    ASSERT_TRUE(frames.RunUntil([&] { return server.RequestCount() == 1; }));
    EXPECT_EQ(client.InFlight(), 1u);
    d.Dispose();
    // Checked without a frame in between: the request is gone when Dispose returns, not at the
    // next poll.
    EXPECT_EQ(client.InFlight(), 0u);
    // Lets the held handler answer after all; the frames that follow give a late delivery the
    // chance to show up.
    server.Release();
    frames.RunFor(100ms);
    EXPECT_EQ(heard.items + heard.errors + heard.completions, 0);
    d.Dispose(); // twice is harmless
}

TEST_F(HttpClientTest, ADeliveryMayAbortAnotherFinishedRequestOrStartANewOne) {
    server.Answer([this](const httplib::Request&, httplib::Response& response) {
        server.Hold();
        response.set_content("{}", "application/json");
    });
    const rx::Observable<HttpResponse> stream = client.Send(HttpRequest::Get(Url()));
    Disposable subscriptions[2];
    int heard[2] = {0, 0};
    Disposable third;
    Heard heardThird;
    // Whichever answer is delivered first aborts the other and sends a third request.
    for (int i = 0; i < 2; ++i) {
        // `i` is copied, as the loop is over when the callbacks run; 1 - i is the other
        // subscription. Disposing it and subscribing anew both change the client's requests while
        // it is still handing out results.
        subscriptions[i] = stream.Subscribe([&, i](const HttpResponse&) {
            ++heard[i];
            subscriptions[1 - i].Dispose();
            third = Listen(stream, heardThird);
        });
    }
    ASSERT_TRUE(frames.RunUntil([&] { return server.RequestCount() == 2; }));
    // Both answers arrive before the next poll, so one poll finishes both.
    server.Release();
    // Sleeps instead of running frames, since a frame would poll and could finish one answer
    // before the other is there.
    std::this_thread::sleep_for(200ms);
    // Exactly one frame: both transfers finish in it, and the first delivery has to stop the
    // second, which is already complete.
    frames.Frame();
    EXPECT_EQ(heard[0] + heard[1], 1) << "a request aborted after it finished must hear nothing";
    EXPECT_EQ(heardThird.items, 0) << "a request started in a delivery goes out later";
    RunToEnd(heardThird);
    EXPECT_TRUE(heardThird.OneSuccess());
    EXPECT_EQ(server.RequestCount(), 3u);
    EXPECT_EQ(heard[0] + heard[1], 1);
}

TEST_F(HttpClientTest, AQueuedFailureArrivesAtTheNextPollUnlessDisposed) {
    // Fail gives a stream that ends in the given error without a request, but with the timing of a
    // real one: nothing during Subscribe, the error at the next poll. Callers need no special case
    // for a refusal known in advance.
    const auto stream = client.Fail(std::make_exception_ptr(HttpError(0, "refused")));
    Heard heard;
    Heard dropped;
    Disposable d = Listen(stream, heard);
    Disposable gone = Listen(stream, dropped);
    EXPECT_FALSE(heard.Ended());
    // Disposed while its error is already queued, which must take it out of the queue.
    gone.Dispose();
    frames.Frame();
    EXPECT_TRUE(heard.OneFailure());
    EXPECT_EQ(heard.errorMessage, "refused");
    EXPECT_FALSE(dropped.Ended());
    EXPECT_EQ(client.InFlight(), 0u);
}

TEST(HttpClientLifetime, DestroyingTheClientDeliversNothingAndLeavesStreamsSafe) {
    HttpTestServer server;
    server.Answer([&server](const httplib::Request&, httplib::Response& response) {
        server.Hold();
        response.set_content("{}", "application/json");
    });
    // Held by pointer, because this test has to destroy the client while the stream and a
    // subscription live on; the fixture's client would last to the end of the test.
    auto client = std::make_unique<HttpClient>();
    const auto stream = client->Send(HttpRequest::Get(server.BaseUrl() + "home/ranking.json"));
    Heard heard;
    Disposable d = Listen(stream, heard);
    {
        // The frames refer to the client, so their scope has to close before the reset below.
        NetFrames frames(*client);
        ASSERT_TRUE(frames.RunUntil([&] { return server.RequestCount() == 1; }));
    }
    client.reset();
    EXPECT_FALSE(heard.Ended());
    // The subscription outlives its client, so disposing it now must not reach into the client
    // that is gone.
    d.Dispose();
    Heard late;
    Disposable l = Listen(stream, late);
    // No poll will ever come to deliver this error, so here, unlike with a living client, it
    // arrives inside Subscribe.
    EXPECT_TRUE(late.OneFailure()) << "a client that is gone fails new subscriptions at once";
    EXPECT_EQ(late.errorStatus, 0);
    EXPECT_EQ(late.errorMessage.find(kTestToken), std::string::npos);
}

} // namespace
} // namespace platform::net
