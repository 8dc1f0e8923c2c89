// SPDX-License-Identifier: MIT
#include "platform/net/HttpClient.h"
#include "protocol/Endpoints.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using platform::Disposable;
using platform::net::HttpClient;
using platform::net::HttpRequest;
using platform::net::HttpResponse;

// A loopback port whose connections complete in the kernel's backlog but
// are never accepted or answered: every request sent there stays in flight,
// connected and waiting for its answer, as on a slow server.
class SilentServer {
public:
    SilentServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof(address);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        ::listen(fd_, 64);
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
    }
    ~SilentServer() { ::close(fd_); }
    std::string Url() const {
        return "http://127.0.0.1:" + std::to_string(port_) + "/tileback____token/" +
               tileback::protocol::Endpoints::kRanking;
    }

private:
    int fd_ = -1;
    int port_ = 0;
};

// One frame's network poll with `state.range(0)` requests in flight.
void BM_PollWithRequestsInFlight(benchmark::State& state) {
    SilentServer server;
    HttpClient client({.connectTimeout = 600.0, .totalTimeout = 600.0});
    const auto request = client.Send(HttpRequest::Get(server.Url()));
    std::vector<Disposable> inFlight;
    int delivered = 0;
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        inFlight.push_back(request.Subscribe([&](const HttpResponse&) { ++delivered; },
                                             [&](std::exception_ptr) { ++delivered; }));
    }
    // Let every transfer connect and send its request before measuring.
    for (int i = 0; i < 50; ++i) {
        client.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (auto _ : state) {
        client.Poll();
    }
    if (delivered != 0 || client.InFlight() != static_cast<std::size_t>(state.range(0))) {
        state.SkipWithError("a request ended while it was measured");
    }
}
BENCHMARK(BM_PollWithRequestsInFlight)->Arg(0)->Arg(1)->Arg(10);

} // namespace

BENCHMARK_MAIN();
