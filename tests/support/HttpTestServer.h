// SPDX-License-Identifier: MIT
#pragma once

// A small HTTP server on a free loopback port for the network tests: it runs
// on its own threads, records every request it receives and answers with
// whatever handler the test sets. Handlers may hold an answer back until the
// test releases it (or the server ends), to play a stalled server.

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace platform::testing {

// A fixed 100-character token for test base URLs.
inline const std::string kTestToken = "Tk0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUV"
                                      "WXYZ0123456789abcdefghijklmnopqrstuvw";

// One request as the server received it.
struct SeenRequest {
    std::string method;
    std::string path;
    // The request target exactly as sent: the path with any query.
    std::string target;
    std::string body;
    httplib::Headers headers;
    std::string Header(const std::string& name) const {
        auto it = headers.find(name);
        return it == headers.end() ? "" : it->second;
    }
};

class HttpTestServer {
public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    HttpTestServer() {
        server_.new_task_queue = [] { return new httplib::ThreadPool(16); };
        server_.set_keep_alive_timeout(1);
        const auto handle = [this](const httplib::Request& request, httplib::Response& response) {
            Handler handler;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                SeenRequest seen{request.method, request.path, request.target, request.body,
                                 request.headers};
                seen_.push_back(std::move(seen));
                handler = handler_;
            }
            if (handler) {
                handler(request, response);
            } else {
                response.set_content("{}", "application/json");
            }
        };
        server_.Get(".*", handle);
        server_.Post(".*", handle);
        port_ = server_.bind_to_any_port("127.0.0.1");
        if (port_ <= 0) {
            throw std::runtime_error("the test server cannot bind a loopback port");
        }
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // stop() does nothing until the accept loop runs.
        while (!server_.is_running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;
    ~HttpTestServer() {
        Release();
        server_.stop();
        thread_.join();
    }

    int Port() const { return port_; }
    // A base URL of the form the game uses, with kTestToken.
    std::string BaseUrl() const {
        return "http://127.0.0.1:" + std::to_string(port_) + "/tileback____" + kTestToken + "/";
    }
    // The path a request for `relative` arrives at.
    static std::string PathOf(const std::string& relative) {
        return "/tileback____" + kTestToken + "/" + relative;
    }

    // Answers every later request with `handler`.
    void Answer(Handler handler) {
        std::lock_guard<std::mutex> lock(mutex_);
        handler_ = std::move(handler);
    }
    // Answers every later request with `body`, `status` and `type`.
    void Answer(int status, std::string body, std::string type = "application/json") {
        Answer([status, body, type](const httplib::Request&, httplib::Response& response) {
            response.status = status;
            response.set_content(body, type);
        });
    }
    // From a handler: waits until Release() or the server's end, at most `limit`.
    void Hold(std::chrono::duration<double> limit = std::chrono::seconds(30)) {
        std::unique_lock<std::mutex> lock(mutex_);
        releasedSignal_.wait_for(lock, limit, [this] { return released_; });
    }
    // Lets every held handler go on.
    void Release() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            released_ = true;
        }
        releasedSignal_.notify_all();
    }

    std::vector<SeenRequest> Requests() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return seen_;
    }
    std::size_t RequestCount() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return seen_.size();
    }

    // A loopback port that nothing listens on, for "connection refused".
    static int RefusedPort() {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        socklen_t size = sizeof(address);
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
        ::close(fd);
        return ntohs(address.sin_port);
    }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable releasedSignal_;
    bool released_ = false;
    Handler handler_;
    std::vector<SeenRequest> seen_;
};

} // namespace platform::testing
