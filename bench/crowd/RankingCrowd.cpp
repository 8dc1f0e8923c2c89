// ranking-crowd: what a crowd of idle and slow clients costs another client.
// Opens IDLE connections that send nothing and SLOW ones that send a request
// a byte at a time, each crowd spread over its own loopback addresses (so
// that no address passes the server's per-address limit), then times FRESH
// requests for PATH from yet another address while the crowd is there, and
// prints "fresh_median_ms fresh_max_ms idle_open slow_open". Run by
// bench/ranking_server.sh; every address is on the loopback network.
//
// usage: ranking-crowd PORT PATH IDLE IDLE_ADDRESSES SLOW SLOW_ADDRESSES FRESH

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A connection from 127.A.B.C to 127.0.0.1:port; -1 when it failed.
int Connect(int port, unsigned address) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_addr.s_addr = htonl(address);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof(from)) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof(to)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// 127.N.x.y for the i-th of a crowd's addresses.
unsigned Address(unsigned net, unsigned i) {
    return (127u << 24) | (net << 16) | ((i / 250 + 1) << 8) | (i % 250 + 1);
}

bool Open(int fd) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 0) == 0) {
        return true;
    }
    char c;
    return ::recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 8) {
        std::fprintf(stderr, "usage: ranking-crowd PORT PATH IDLE IDLE_ADDRESSES SLOW "
                             "SLOW_ADDRESSES FRESH\n");
        return 2;
    }
    const int port = std::atoi(argv[1]);
    const std::string path = argv[2];
    const unsigned idle = static_cast<unsigned>(std::atoi(argv[3]));
    const unsigned idleAddresses = static_cast<unsigned>(std::max(1, std::atoi(argv[4])));
    const unsigned slow = static_cast<unsigned>(std::atoi(argv[5]));
    const unsigned slowAddresses = static_cast<unsigned>(std::max(1, std::atoi(argv[6])));
    const int fresh = std::atoi(argv[7]);
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);

    const std::string request = "GET " + path + " HTTP/1.1\r\nHost: bench\r\n\r\n";
    std::vector<int> idlers;
    for (unsigned i = 0; i < idle; ++i) {
        idlers.push_back(Connect(port, Address(2, i % idleAddresses)));
    }
    std::vector<int> slowpokes;
    std::vector<std::size_t> sent;
    for (unsigned i = 0; i < slow; ++i) {
        slowpokes.push_back(Connect(port, Address(3, i % slowAddresses)));
        sent.push_back(0);
    }
    const auto trickle = [&] {
        for (std::size_t i = 0; i < slowpokes.size(); ++i) {
            if (slowpokes[i] >= 0 && sent[i] + 1 < request.size()) {
                ::send(slowpokes[i], request.data() + sent[i], 1, MSG_NOSIGNAL | MSG_DONTWAIT);
                ++sent[i];
            }
        }
    };
    trickle();
    std::vector<double> times;
    for (int n = 0; n < fresh; ++n) {
        trickle();
        const auto start = Clock::now();
        const int fd = Connect(port, Address(4, 0));
        std::string answer;
        if (fd >= 0) {
            ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
            char chunk[65536];
            // The whole answer: its head and Content-Length bytes.
            while (true) {
                pollfd p{fd, POLLIN, 0};
                if (::poll(&p, 1, 30000) <= 0) {
                    break;
                }
                const ssize_t got = ::recv(fd, chunk, sizeof(chunk), 0);
                if (got <= 0) {
                    break;
                }
                answer.append(chunk, static_cast<std::size_t>(got));
                const auto head = answer.find("\r\n\r\n");
                const auto at = answer.find("Content-Length: ");
                if (head != std::string::npos && at != std::string::npos &&
                    answer.size() >= head + 4 + std::stoul(answer.substr(at + 16))) {
                    break;
                }
            }
            ::close(fd);
        }
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        if (answer.rfind("HTTP/1.1 200", 0) != 0) {
            std::fprintf(stderr, "ranking-crowd: a fresh request failed: %.60s\n", answer.c_str());
            return 1;
        }
    }
    std::size_t idleOpen = 0;
    for (const int fd : idlers) {
        idleOpen += fd >= 0 && Open(fd) ? 1 : 0;
    }
    std::size_t slowOpen = 0;
    for (const int fd : slowpokes) {
        slowOpen += fd >= 0 && Open(fd) ? 1 : 0;
    }
    std::sort(times.begin(), times.end());
    std::printf("%.3f %.3f %zu %zu\n", times.empty() ? 0.0 : times[times.size() / 2],
                times.empty() ? 0.0 : times.back(), idleOpen, slowOpen);
    return 0;
}
