#include "server/HttpFront.h"

#include "server/ClientAddress.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/optional/optional.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <unordered_set>
#include <utility>

namespace tileback::server {

namespace asio = boost::asio;
namespace beast = boost::beast;
using tcp = asio::ip::tcp;

namespace {

constexpr auto kTuple = asio::as_tuple(asio::use_awaitable);

// After the answer that ends a connection, what the client still sends is
// read and dropped for a short while, so that closing does not reset the
// connection before the client has read the answer.
constexpr auto kLinger = std::chrono::milliseconds(500);
constexpr std::size_t kLingerBytes = 64 * 1024;
// A file's body leaves in pieces of this size, each within the write time-out.
constexpr std::size_t kFilePiece = 64 * 1024;
constexpr std::size_t kReadPiece = 4096;

// Runs `f` on the work pool while the calling coroutine waits, and resumes
// it on its own event thread; an exception of `f` is thrown there.
template <class F>
asio::awaitable<void> OnPool(asio::thread_pool& pool, F& f) {
    std::exception_ptr error;
    co_await asio::async_initiate<decltype(asio::use_awaitable), void()>(
        [&](auto handler) {
            // The event loop must not run out of work while the pool holds this.
            auto home = asio::prefer(asio::get_associated_executor(handler),
                                     asio::execution::outstanding_work.tracked);
            asio::post(pool, [&f, &error, home, handler = std::move(handler)]() mutable {
                try {
                    f();
                } catch (...) {
                    error = std::current_exception();
                }
                asio::post(home, std::move(handler));
            });
        },
        asio::use_awaitable);
    if (error) {
        std::rethrow_exception(error);
    }
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) {
        s.remove_suffix(1);
    }
    return s;
}

// The status a parse error is answered with; 0: the client is gone, nothing is answered.
int StatusOfError(const beast::error_code& ec) {
    if (ec == beast::error::timeout) {
        return 408;
    }
    if (ec == http::error::header_limit) {
        return 431;
    }
    if (ec == http::error::body_limit) {
        return 413;
    }
    if (ec == http::error::end_of_stream || ec == http::error::partial_message ||
        ec.category() != make_error_code(http::error::bad_method).category()) {
        return 0;
    }
    return 400;
}

const char* ReasonOfError(int status) {
    switch (status) {
    case 408:
        return "request not received in time";
    case 431:
        return "request head too large";
    case 413:
        return "body too large";
    default:
        return "malformed request";
    }
}

// A body that answers share (the cached ranking): its bytes are sent as
// they are held, after the head in one write.
struct SharedBody {
    using value_type = std::shared_ptr<const std::string>;

    static std::uint64_t size(const value_type& body) { return body ? body->size() : 0; }

    class writer {
    public:
        using const_buffers_type = asio::const_buffer;

        template <bool isRequest, class Fields>
        writer(const http::header<isRequest, Fields>&, const value_type& body) : body_(body) {}

        void init(beast::error_code& ec) { ec = {}; }

        boost::optional<std::pair<const_buffers_type, bool>> get(beast::error_code& ec) {
            ec = {};
            if (!body_ || body_->empty()) {
                return boost::none;
            }
            return std::make_pair(asio::const_buffer(body_->data(), body_->size()), false);
        }

    private:
        const value_type& body_;
    };
};

HttpReply InternalError(RequestContext& ctx, const std::exception& e) {
    HttpReply reply;
    reply.message.result(http::status::internal_server_error);
    reply.message.set(http::field::content_type, "text/plain; charset=utf-8");
    reply.message.body() = "internal error\n";
    ctx.reason = std::string("internal error: ") + e.what();
    ctx.closeAfter = true;
    return reply;
}

} // namespace

struct HttpFront::Loop {
    asio::io_context context{1};
    asio::executor_work_guard<asio::io_context::executor_type> guard{context.get_executor()};
    // The connections this loop serves; touched only on its thread.
    std::unordered_set<Connection*> connections;
    std::optional<tcp::acceptor> acceptor;
};

// One client connection, served by one coroutine on one event loop.
class HttpFront::Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(HttpFront& front, Loop& loop, tcp::socket socket, std::string peer,
               std::string key, bool trusted)
        : front_(front), loop_(loop), stream_(std::move(socket)), deadline_(stream_.get_executor()),
          peer_(std::move(peer)), key_(std::move(key)), trusted_(trusted) {
        loop_.connections.insert(this);
        ++front_.open_;
    }
    ~Connection() {
        loop_.connections.erase(this);
        if (!trusted_) {
            front_.GiveSlot(key_);
        }
        --front_.open_;
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    static asio::awaitable<void> Run(std::shared_ptr<Connection> self) {
        try {
            co_await self->Serve();
        } catch (const std::exception&) {
            // The connection ends; the others go on.
        }
        beast::error_code ec;
        self->stream_.socket().close(ec);
    }

    // Ends the wait between requests, if that is where the connection is
    // and the client has sent nothing yet: bytes already sent are a request
    // begun before the stop, which is served.
    void StopIfIdle() {
        beast::error_code ec;
        if (idle_ && stream_.socket().available(ec) == 0) {
            stream_.cancel();
        }
    }

private:
    // The whole-request deadline: when it passes while the request is still
    // being read, the read is cancelled and the request answered 408. (The
    // stream's own expiry closes the socket, which leaves no way to answer.)
    void ArmDeadline(std::chrono::steady_clock::time_point at) {
        reading_ = true;
        timedOut_ = false;
        deadline_.expires_at(at);
        deadline_.async_wait([weak = weak_from_this()](const beast::error_code& ec) {
            const auto self = weak.lock();
            if (ec || !self || !self->reading_) {
                return;
            }
            self->timedOut_ = true;
            beast::error_code ignored;
            self->stream_.socket().cancel(ignored);
        });
    }
    void DisarmDeadline() {
        reading_ = false;
        deadline_.cancel();
    }
    // The status for a request whose reading failed with `ec`.
    int ReadFailure(const beast::error_code& ec) const {
        return timedOut_ ? 408 : StatusOfError(ec);
    }

    asio::awaitable<void> Serve();
    // Answers a request that could not be read; the connection closes after it.
    asio::awaitable<void> Refuse(RequestContext& ctx, int status, std::string reason);
    // Sets the head's framing fields of `reply` for a request of HTTP
    // version `version` (10 or 11); answers the body's length.
    static std::uint64_t Prepare(HttpReply& reply, bool close, bool head, unsigned version);
    // Sends a prepared `reply`; false when it could not go out in time.
    asio::awaitable<bool> Send(HttpReply& reply);
    asio::awaitable<void> Linger();

    HttpFront& front_;
    Loop& loop_;
    beast::tcp_stream stream_;
    asio::steady_timer deadline_;
    bool reading_ = false;
    bool timedOut_ = false;
    beast::flat_buffer buffer_;
    std::string peer_;
    std::string key_;
    bool trusted_;
    bool idle_ = false;
};

asio::awaitable<void> HttpFront::Connection::Serve() {
    const Limits& limits = front_.limits_;
    for (std::size_t served = 0;; ++served) {
        if (buffer_.size() == 0) {
            if (front_.Stopping()) {
                co_return;
            }
            stream_.expires_after(limits.idle);
            idle_ = true;
            auto [ec, n] = co_await stream_.async_read_some(buffer_.prepare(kReadPiece), kTuple);
            idle_ = false;
            if (ec) {
                co_return;
            }
            buffer_.commit(n);
        }
        RequestContext ctx;
        ctx.start = std::chrono::steady_clock::now();
        ctx.client = peer_;
        stream_.expires_never();
        ArmDeadline(ctx.start + limits.request);
        http::request_parser<http::string_body> parser;
        parser.header_limit(static_cast<std::uint32_t>(limits.requestBytes));
        parser.body_limit(limits.bodyBytes);
        if (auto [ec, n] = co_await http::async_read_header(stream_, buffer_, parser, kTuple); ec) {
            DisarmDeadline();
            co_await Refuse(ctx, ReadFailure(ec), "");
            co_return;
        }
        const HttpRequest& head = parser.get();
        ctx.method = std::string(head.method_string());
        const std::string_view target = head.target();
        ctx.path = std::string(target.substr(0, target.find('?')));
        ctx.query = target.find('?') != std::string_view::npos;

        HttpReply reply;
        std::string problem;
        if (const int status = FramingProblem(head, problem); status != 0) {
            DisarmDeadline();
            co_await Refuse(ctx, status, problem);
            co_return;
        }
        Plan plan;
        try {
            plan = front_.router_(head, ctx);
        } catch (const std::exception& e) {
            plan = Plan{};
            plan.reply = InternalError(ctx, e);
        }
        reply = std::move(plan.reply);
        if (!plan.work || !plan.readBody || parser.is_done()) {
            DisarmDeadline();
        }
        if (plan.work) {
            if (plan.readBody && !parser.is_done()) {
                if (plan.bodyBytes != 0) {
                    parser.body_limit(plan.bodyBytes);
                }
                if (beast::iequals(head[http::field::expect], "100-continue")) {
                    static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
                    if (auto [ec, n] = co_await asio::async_write(
                            stream_, asio::buffer(kContinue.data(), kContinue.size()), kTuple);
                        ec) {
                        co_return;
                    }
                }
                if (auto [ec, n] = co_await http::async_read(stream_, buffer_, parser, kTuple); ec) {
                    DisarmDeadline();
                    co_await Refuse(ctx, ReadFailure(ec), "");
                    co_return;
                }
                DisarmDeadline();
            }
            bool answered = false;
            if (plan.quick) {
                try {
                    answered = plan.quick(parser.get(), reply, ctx);
                } catch (const std::exception& e) {
                    reply = InternalError(ctx, e);
                    answered = true;
                }
            }
            auto work = [&] { plan.work(parser.get(), reply, ctx); };
            try {
                if (!answered) {
                    co_await OnPool(front_.work_, work);
                }
            } catch (const std::exception& e) {
                reply = InternalError(ctx, e);
            }
        }
        // A body left unread would be taken for the next request.
        const bool close = ctx.closeAfter || !parser.is_done() || !head.keep_alive() ||
                           served + 1 >= limits.requestsPerConnection || front_.Stopping();
        // Logged before it goes out: once the client has its answer, the line is there.
        const std::uint64_t bytes =
            Prepare(reply, close, head.method() == http::verb::head, head.version());
        if (front_.log_) {
            front_.log_(ctx, reply.message.result_int(), bytes);
        }
        if (!co_await Send(reply)) {
            co_return;
        }
        if (close) {
            co_await Linger();
            co_return;
        }
    }
}

asio::awaitable<void> HttpFront::Connection::Refuse(RequestContext& ctx, int status,
                                                    std::string reason) {
    if (status == 0) {
        co_return;
    }
    HttpReply reply;
    reply.message.result(static_cast<unsigned>(status));
    ctx.reason = reason.empty() ? ReasonOfError(status) : std::move(reason);
    const std::uint64_t bytes = Prepare(reply, true, false, 11);
    if (front_.log_) {
        front_.log_(ctx, status, bytes);
    }
    if (co_await Send(reply)) {
        co_await Linger();
    }
}

std::uint64_t HttpFront::Connection::Prepare(HttpReply& reply, bool close, bool head,
                                             unsigned version) {
    auto& m = reply.message;
    m.version(11);
    m.keep_alive(!close);
    if (!close && version < 11) {
        // An HTTP/1.0 client closes unless the answer says the connection stays.
        m.set(http::field::connection, "keep-alive");
    }
    const unsigned status = m.result_int();
    if (status == 204 || status == 304 || (status >= 100 && status < 200)) {
        m.body().clear();
        reply.file.reset();
        reply.shared.reset();
        return 0;
    }
    const std::uint64_t length = reply.file     ? reply.file->length
                                 : reply.shared ? reply.shared->size()
                                                : m.body().size();
    m.content_length(length);
    if (head) {
        // The head says the length the GET's body would have, and no body follows.
        m.body().clear();
        reply.file.reset();
        reply.shared.reset();
        return 0;
    }
    return length;
}

asio::awaitable<bool> HttpFront::Connection::Send(HttpReply& reply) {
    auto& m = reply.message;
    stream_.expires_after(front_.limits_.write);
    if (reply.shared) {
        http::response<SharedBody> shared(std::move(m.base()), reply.shared);
        auto [ec, n] = co_await http::async_write(stream_, shared, kTuple);
        co_return !ec;
    }
    if (!reply.file) {
        auto [ec, n] = co_await http::async_write(stream_, m, kTuple);
        co_return !ec;
    }
    http::response_serializer<http::string_body> head(m);
    if (auto [ec, n] = co_await http::async_write_header(stream_, head, kTuple); ec) {
        co_return false;
    }
    const int fd = ::open(reply.file->path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        co_return false;
    }
    std::vector<char> piece(kFilePiece);
    std::uint64_t offset = reply.file->offset;
    std::uint64_t left = reply.file->length;
    bool ok = true;
    while (left > 0 && ok) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, kFilePiece));
        const ssize_t got = ::pread(fd, piece.data(), want, static_cast<off_t>(offset));
        // A file cut short since its size was read ends the answer early.
        if (got <= 0) {
            ok = false;
            break;
        }
        stream_.expires_after(front_.limits_.write);
        auto [ec, n] = co_await asio::async_write(
            stream_, asio::buffer(piece.data(), static_cast<std::size_t>(got)), kTuple);
        ok = !ec;
        offset += static_cast<std::uint64_t>(got);
        left -= static_cast<std::uint64_t>(got);
    }
    ::close(fd);
    co_return ok;
}

asio::awaitable<void> HttpFront::Connection::Linger() {
    beast::error_code ec;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
    stream_.expires_after(kLinger);
    std::array<char, 4096> scratch{};
    std::size_t dropped = 0;
    while (dropped < kLingerBytes) {
        auto [error, n] = co_await stream_.async_read_some(asio::buffer(scratch), kTuple);
        if (error) {
            break;
        }
        dropped += n;
    }
}

HttpFront::HttpFront(Limits limits, std::vector<std::string> trustedProxies, Threads threads,
                     Router router, LogFunction log)
    : limits_(limits), router_(std::move(router)), log_(std::move(log)),
      work_(std::max<std::size_t>(1, threads.work)) {
    for (const std::string& proxy : trustedProxies) {
        trusted_.push_back(ClientAddress::Canonical(proxy));
    }
    std::size_t io = threads.io;
    if (io == 0) {
        io = std::max<std::size_t>(1, std::thread::hardware_concurrency());
    }
    for (std::size_t i = 0; i < io; ++i) {
        loops_.push_back(std::make_unique<Loop>());
    }
}

HttpFront::~HttpFront() {
    Stop();
    work_.join();
}

int HttpFront::Bind(const std::string& host, int port) {
    beast::error_code ec;
    const auto address = asio::ip::make_address(host, ec);
    if (ec) {
        return -1;
    }
    Loop& first = *loops_.front();
    tcp::acceptor acceptor(first.context);
    const tcp::endpoint endpoint(address, static_cast<std::uint16_t>(port));
    acceptor.open(endpoint.protocol(), ec);
    if (!ec) {
        acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
    }
    if (!ec) {
        acceptor.bind(endpoint, ec);
    }
    if (!ec) {
        // A burst of clients needs a long queue.
        acceptor.listen(asio::socket_base::max_listen_connections, ec);
    }
    if (ec) {
        return -1;
    }
    const int bound = acceptor.local_endpoint(ec).port();
    first.acceptor.emplace(std::move(acceptor));
    return ec ? -1 : bound;
}

void HttpFront::Admit(tcp::socket socket, Loop& loop) {
    beast::error_code error;
    const std::string peer = socket.remote_endpoint(error).address().to_string();
    if (error) {
        return;
    }
    const std::string canonical = ClientAddress::Canonical(peer);
    const bool trusted = std::find(trusted_.begin(), trusted_.end(), canonical) != trusted_.end();
    std::string key = ClientAddress::Key(peer);
    if (!trusted && !TakeSlot(key)) {
        // Too many connections from this address: closed before reading anything.
        socket.close(error);
        return;
    }
    socket.set_option(tcp::no_delay(true), error);
    asio::post(loop.context, [this, &loop, s = std::move(socket), peer, key = std::move(key),
                              trusted]() mutable {
        auto c = std::make_shared<Connection>(*this, loop, std::move(s), peer, std::move(key),
                                              trusted);
        asio::co_spawn(loop.context, Connection::Run(std::move(c)), asio::detached);
    });
}

void HttpFront::Accept() {
    Loop& first = *loops_.front();
    asio::co_spawn(
        first.context,
        [](HttpFront& front, tcp::acceptor& acceptor) -> asio::awaitable<void> {
            asio::steady_timer pause(acceptor.get_executor());
            beast::error_code ec;
            // Accepts that would wait fail at once, so that a wake-up takes
            // every connection that is queued.
            acceptor.non_blocking(true, ec);
            // The loops take the connections in turn.
            const auto nextLoop = [&front]() -> Loop& {
                return *front.loops_[front.nextLoop_ % front.loops_.size()];
            };
            while (acceptor.is_open()) {
                Loop& loop = nextLoop();
                auto [error, accepted] = co_await acceptor.async_accept(loop.context, kTuple);
                if (error) {
                    if (error == asio::error::operation_aborted || !acceptor.is_open()) {
                        break;
                    }
                    // Out of descriptors or the like: try again in a moment.
                    pause.expires_after(std::chrono::milliseconds(20));
                    co_await pause.async_wait(kTuple);
                    continue;
                }
                ++front.nextLoop_;
                front.Admit(std::move(accepted), loop);
                // The rest of a burst (clients that all reconnect at once)
                // is taken now: the event thread this runs on also serves
                // connections, and one accept a turn of its loop would keep
                // the last of them waiting for hundreds of turns.
                while (acceptor.is_open()) {
                    Loop& next = nextLoop();
                    tcp::socket more = acceptor.accept(next.context, ec);
                    if (ec) {
                        break;
                    }
                    ++front.nextLoop_;
                    front.Admit(std::move(more), next);
                }
            }
            front.accepting_ = false;
        }(*this, *first.acceptor),
        asio::detached);
}

void HttpFront::Start() {
    if (started_ || !loops_.front()->acceptor) {
        return;
    }
    started_ = true;
    accepting_ = true;
    Accept();
    for (auto& loop : loops_) {
        threads_.emplace_back([&context = loop->context] { context.run(); });
    }
}

void HttpFront::Stop() {
    if (!started_ || stopped_) {
        return;
    }
    stopped_ = true;
    stopping_ = true;
    Loop& first = *loops_.front();
    asio::post(first.context, [&first] {
        beast::error_code ec;
        first.acceptor->close(ec);
    });
    for (auto& loop : loops_) {
        asio::post(loop->context, [l = loop.get()] {
            for (Connection* c : l->connections) {
                c->StopIfIdle();
            }
        });
        loop->guard.reset();
    }
    for (std::thread& t : threads_) {
        t.join();
    }
    threads_.clear();
    accepting_ = false;
}

bool HttpFront::TakeSlot(const std::string& key) {
    if (limits_.connectionsPerClient == 0) {
        return true;
    }
    std::lock_guard lock(slotsMutex_);
    std::size_t& held = slots_[key];
    if (held >= limits_.connectionsPerClient) {
        return false;
    }
    ++held;
    return true;
}

void HttpFront::GiveSlot(const std::string& key) {
    if (limits_.connectionsPerClient == 0) {
        return;
    }
    std::lock_guard lock(slotsMutex_);
    auto it = slots_.find(key);
    if (it != slots_.end() && --it->second == 0) {
        slots_.erase(it);
    }
}

int HttpFront::FramingProblem(const HttpRequest& head, std::string& reason) {
    const auto count = [&](http::field f) {
        const auto range = head.equal_range(f);
        return static_cast<std::size_t>(std::distance(range.first, range.second));
    };
    if (head.version() >= 11 && count(http::field::host) != 1) {
        reason = "an HTTP/1.1 request needs exactly one Host";
        return 400;
    }
    const bool hasLength = count(http::field::content_length) > 0;
    const std::size_t codings = count(http::field::transfer_encoding);
    if (codings > 0) {
        if (hasLength) {
            reason = "both Content-Length and Transfer-Encoding";
            return 400;
        }
        if (head.version() < 11) {
            reason = "Transfer-Encoding in HTTP/1.0";
            return 400;
        }
        // Only one coding is known here: chunked, once, and last.
        std::size_t chunked = 0;
        std::size_t other = 0;
        const auto [first, last] = head.equal_range(http::field::transfer_encoding);
        for (auto it = first; it != last; ++it) {
            std::string_view list = it->value();
            while (true) {
                const std::size_t comma = list.find(',');
                const std::string_view item = Trim(list.substr(0, comma));
                if (beast::iequals(item, "chunked")) {
                    ++chunked;
                } else if (!item.empty()) {
                    ++other;
                }
                if (comma == std::string_view::npos) {
                    break;
                }
                list.remove_prefix(comma + 1);
            }
        }
        if (other > 0) {
            reason = "transfer coding not supported (only chunked)";
            return 501;
        }
        if (chunked != 1) {
            reason = "Transfer-Encoding must be chunked, once";
            return 400;
        }
        return 0;
    }
    if (!hasLength && head.method() == http::verb::post) {
        reason = "a POST needs a Content-Length";
        return 411;
    }
    return 0;
}

} // namespace tileback::server
