// How a request's body is framed, on a raw socket: a request whose length a
// proxy in front could read another way is refused and its connection
// closed; byte ranges of the web root's files are answered exactly.

#include "StoreFixture.h"

#include "server/StaticFiles.h"

#include <filesystem>
#include <fstream>
#include <random>

namespace tileback::server::test {
namespace {

using namespace std::chrono_literals;

// Bounds on waiting for an answer that should come at once; never reached
// when the server does its part.
constexpr auto kAnswer = 5000ms;

// The value of header `name` in an answer's head; empty when it has none.
std::string HeaderOf(const std::string& response, const std::string& name) {
    // The leading CRLF ties the match to the start of a header line, so asking for "Length" does
    // not find "Content-Length". The name is matched with its case, and with exactly one space
    // after the colon.
    const std::string key = "\r\n" + name + ": ";
    const auto at = response.find(key);
    // A match past the blank line lies in the body, which may hold any bytes. The last header
    // still counts, since its own CRLF comes before the one that opens the blank line.
    if (at == std::string::npos || at > response.find("\r\n\r\n")) {
        return "";
    }
    const auto start = at + key.size();
    return response.substr(start, response.find("\r\n", start) - start);
}

// Gives each test a server of its own over a Sqlite store that holds one player, so a form with
// that player's id is valid and only its framing decides the answer.
class Framing : public ::testing::Test {
protected:
    // The order matters: the server is given the open store, and the player is created by asking
    // the running server.
    void SetUp() override {
        store_ = place_.Open();
        server_ = std::make_unique<TestServer>(*store_);
        id_ = server_->NewPlayer();
    }
    std::string Form() const { return "id=" + id_ + "&name=a"; }
    // Stops after a complete header line and leaves out the blank line, so that each case can add
    // its own length headers, then the blank line and the body.
    std::string Post() const {
        return "POST " + server_->Base() +
               "home/update_player_name.json HTTP/1.1\r\nHost: x\r\n"
               "Content-Type: application/x-www-form-urlencoded\r\n";
    }
    // Sends the body as one chunk, then the zero chunk and the empty line that end the coding. The
    // size is in hex: a body of 26 bytes starts with "1a".
    std::string Chunked(const std::string& body) const {
        char size[16];
        std::snprintf(size, sizeof(size), "%zx", body.size());
        return std::string(size) + "\r\n" + body + "\r\n0\r\n\r\n";
    }

    // Members are destroyed in reverse order, so the server goes before the store it was given,
    // and the store before the place that opened it. Keep this order.
    StorePlace place_{StoreKind::Sqlite};
    std::unique_ptr<RankingStore> store_;
    std::unique_ptr<TestServer> server_;
    std::string id_;
};

// After a refusal the server cannot know where the next request starts, and bytes left over from
// the body could be taken for one. That is why each refused case expects a closed connection as
// well as an error status.
TEST_F(Framing, ABodyWhoseLengthCouldBeReadTwoWaysIsRefusedAndTheConnectionClosed) {
    const std::string form = Form();
    // Ends with its own CRLF but no blank line, so a case can place it before or after another
    // header, or twice.
    const std::string length = "Content-Length: " + std::to_string(form.size()) + "\r\n";
    // Has no Host header, so that cases can give none, one, two or a malformed one. HTTP/1.1
    // requires exactly one.
    const std::string get = "GET " + server_->Base() + "home/ranking.json HTTP/1.1\r\n";
    const struct {
        const char* what;
        std::string request;
        int status;
        bool closed;
    } cases[] = {
        // Sound framings, for contrast: answered, and the connection kept.
        {"Content-Length", Post() + length + "\r\n" + form, 200, false},
        {"chunked", Post() + "Transfer-Encoding: chunked\r\n\r\n" + Chunked(form), 200, false},
        {"chunked, any case", Post() + "Transfer-Encoding: Chunked\r\n\r\n" + Chunked(form), 200,
         false},
        {"two equal lengths", Post() + length + length + "\r\n" + form, 200, false},
        // Both lengths, in either order.
        {"Content-Length and chunked",
         Post() + length + "Transfer-Encoding: chunked\r\n\r\n" + Chunked(form), 400, true},
        {"chunked and Content-Length",
         Post() + "Transfer-Encoding: chunked\r\n" + length + "\r\n" + Chunked(form), 400, true},
        {"Content-Length and gzip",
         Post() + length + "Transfer-Encoding: gzip\r\n\r\n" + form, 400, true},
        {"two different lengths",
         Post() + length + "Content-Length: " + std::to_string(form.size() + 1) + "\r\n\r\n" +
             form,
         400, true},
        {"a list of different lengths",
         Post() + "Content-Length: " + std::to_string(form.size()) + ", 1\r\n\r\n" + form, 400,
         true},
        {"a signed length", Post() + "Content-Length: +" + std::to_string(form.size()) +
                                "\r\n\r\n" + form,
         400, true},
        // A folded line is taken as one line with a space, as RFC 9112 allows.
        {"a folded header line", get + "Host: x\r\nX-Note: a\r\n b\r\n\r\n", 200, false},
        // Codings other than one final chunked.
        {"chunked twice in one line",
         Post() + "Transfer-Encoding: chunked, chunked\r\n\r\n" + Chunked(form), 400, true},
        {"chunked in two lines",
         Post() + "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n" +
             Chunked(form),
         400, true},
        {"gzip then chunked",
         Post() + "Transfer-Encoding: gzip, chunked\r\n\r\n" + Chunked(form), 501, true},
        {"gzip alone", Post() + "Transfer-Encoding: gzip\r\n\r\n" + form, 501, true},
        {"chunked in HTTP/1.0",
         "POST " + server_->Base() +
             "home/update_player_name.json HTTP/1.0\r\nHost: x\r\n"
             "Content-Type: application/x-www-form-urlencoded\r\n"
             "Transfer-Encoding: chunked\r\n\r\n" +
             Chunked(form),
         400, true},
        // Lines that end in a bare LF, and a name with a space before its colon.
        {"a bare LF in the head", get + "Host: x\n\r\n", 400, true},
        {"bare LFs throughout",
         "GET " + server_->Base() + "home/ranking.json HTTP/1.1\nHost: x\n\n", 400, true},
        {"a bare LF after a chunk's size",
         Post() + "Transfer-Encoding: chunked\r\n\r\n" +
             [&] {
                 // The first CRLF in the chunked body is the one that ends the size line. Only
                 // that one becomes a bare LF; the head and the rest of the chunk keep their
                 // CRLFs, so the refusal can come from this line alone.
                 std::string c = Chunked(form);
                 c.replace(c.find("\r\n"), 2, "\n");
                 return c;
             }(),
         400, true},
        {"a chunk size that is no number",
         Post() + "Transfer-Encoding: chunked\r\n\r\nzz\r\n" + form + "\r\n0\r\n\r\n", 400, true},
        {"a space before the colon", get + "Host : x\r\n\r\n", 400, true},
        {"no Host in HTTP/1.1", get + "\r\n", 400, true},
        {"two Hosts", get + "Host: x\r\nHost: y\r\n\r\n", 400, true},
        // A POST that gives no length at all is not waited on.
        {"a POST without a length", Post() + "\r\n", 411, true},
    };
    for (const auto& c : cases) {
        // Each case needs a new connection, since a refused one is closed and its leftover bytes
        // would disturb the next case.
        RawConnection raw(server_->Port());
        ASSERT_TRUE(raw.Connected());
        ASSERT_TRUE(raw.Send(c.request)) << c.what;
        const std::string response = raw.ReadResponse(kAnswer);
        EXPECT_EQ(StatusOf(response), c.status) << c.what << ": " << response;
        // Both ways are checked by behaviour. A kept connection must answer a second request with
        // 200, which fails if the server took too few or too many bytes as the first one's body.
        if (c.closed) {
            EXPECT_TRUE(raw.ClosedWithin(kAnswer)) << c.what;
        } else {
            // The same connection takes the next request.
            ASSERT_TRUE(raw.Send(get + "Host: x\r\n\r\n")) << c.what;
            EXPECT_EQ(StatusOf(raw.ReadResponse(kAnswer)), 200) << c.what;
        }
    }
    // None of the refused forms changed the name.
    EXPECT_TRUE(server_->Ranking().empty());
}

TEST_F(Framing, AnHttp10ConnectionIsKeptOnlyWhenAskedAndTheAnswerSaysSo) {
    // Ends in a space so that each case appends its own HTTP version, which sets the default: 1.0
    // closes unless asked to stay, 1.1 stays unless asked to close.
    const std::string target = "GET " + server_->Base() + "home/ranking.json ";
    const struct {
        const char* what;
        std::string request;
        // The answer's Connection header, and whether the connection stays.
        std::string connection;
        bool kept;
    } cases[] = {
        {"HTTP/1.0 asking to keep", target + "HTTP/1.0\r\nConnection: keep-alive\r\n\r\n",
         "keep-alive", true},
        {"HTTP/1.0 asking in another case",
         target + "HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n", "keep-alive", true},
        {"HTTP/1.0 asking nothing", target + "HTTP/1.0\r\n\r\n", "close", false},
        // Asked, but a refused body is never read: the connection cannot stay.
        {"HTTP/1.0 asking, with a body to refuse",
         target + "HTTP/1.0\r\nConnection: keep-alive\r\nContent-Length: 3\r\n\r\nabc",
         "close", false},
        // HTTP/1.1 stays by default and says nothing of it.
        {"HTTP/1.1", target + "HTTP/1.1\r\nHost: x\r\n\r\n", "", true},
        {"HTTP/1.1 asking to close", target + "HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n",
         "close", false},
    };
    for (const auto& c : cases) {
        RawConnection raw(server_->Port());
        ASSERT_TRUE(raw.Connected());
        ASSERT_TRUE(raw.Send(c.request)) << c.what;
        const std::string response = raw.ReadResponse(kAnswer);
        // The expected status is not in the table, because the case with a refused body need not
        // share the others' status. It is enough here that an answer came.
        ASSERT_NE(StatusOf(response), 0) << c.what;
        // HeaderOf gives an empty string for a missing header, so the plain HTTP/1.1 case checks
        // that none is sent. The comparison minds case: "Keep-Alive" in the request is still
        // answered "keep-alive".
        EXPECT_EQ(HeaderOf(response, "Connection"), c.connection) << c.what << ": " << response;
        if (c.kept) {
            // Sends the same request again, so an HTTP/1.0 client asks to keep the connection each
            // time.
            ASSERT_TRUE(raw.Send(c.request)) << c.what;
            EXPECT_EQ(StatusOf(raw.ReadResponse(kAnswer)), 200) << c.what;
        } else {
            EXPECT_TRUE(raw.ClosedWithin(kAnswer)) << c.what;
        }
    }
}

// Serves a temporary directory as the web root, with one file whose bytes are also kept in memory
// to compare answers with.
class Ranges : public ::testing::Test {
protected:
    Ranges() {
        // 1 << 20 is 1048576 bytes, so the last byte is number 1048575. The cases below write
        // these numbers out and must change with the size.
        bytes_.resize(1 << 20);
        // A fixed seed gives the same file on each run. Random bytes also make a range that is off
        // by one show up, which a file of equal bytes would hide.
        std::mt19937 random(9);
        for (char& b : bytes_) {
            b = static_cast<char>(random());
        }
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the server starts. Binary mode keeps newline bytes from being translated on
        // Windows.
        std::ofstream(dir_ / "tileback.data", std::ios::binary) << bytes_;
        RankingServer::Config config = TestServer::Defaults();
        config.webRoot = dir_.Path().string();
        store_ = place_.Open();
        server_ = std::make_unique<TestServer>(*store_, config);
    }

    // Cuts at the first blank line, as the random body may contain the same four bytes again.
    // Without a complete head the result is empty.
    static std::string BodyOf(const std::string& response) {
        const auto end = response.find("\r\n\r\n");
        return end == std::string::npos ? "" : response.substr(end + 4);
    }

    TempDir dir_;
    std::string bytes_;
    StorePlace place_{StoreKind::Sqlite};
    std::unique_ptr<RankingStore> store_;
    std::unique_ptr<TestServer> server_;
};

TEST_F(Ranges, OneRangeIsAnsweredExactlyAndAnyOtherWithTheWholeFile) {
    const std::string size = std::to_string(bytes_.size());
    RawConnection plain(server_->Port());
    plain.Send("GET /tileback.data HTTP/1.1\r\nHost: x\r\n\r\n");
    // The tag of the whole file is fetched first, because the last If-Range case sends it back and
    // each later answer must carry the same one.
    const std::string etag = HeaderOf(plain.ReadResponse(kAnswer), "ETag");
    ASSERT_FALSE(etag.empty());
    // The end of a range is inclusive and is cut to the file: 1048000-5000000 ends at 1048575 and
    // gives 576 bytes. A suffix counts from the end, and one longer than the file gives all of it.
    // A start at or past the size, or a suffix of 0, is a 416.
    const struct {
        std::string headers;
        int status;
        std::uint64_t first;  // of the bytes sent
        std::uint64_t length; // 0 with 416
        std::string contentRange;
    } cases[] = {
        {"Range: bytes=0-99\r\n", 206, 0, 100, "bytes 0-99/" + size},
        {"Range: bytes=100-100\r\n", 206, 100, 1, "bytes 100-100/" + size},
        {"Range: bytes=-10\r\n", 206, bytes_.size() - 10, 10,
         "bytes " + std::to_string(bytes_.size() - 10) + "-" + std::to_string(bytes_.size() - 1) +
             "/" + size},
        {"Range: bytes=1048570-\r\n", 206, 1048570, 6, "bytes 1048570-1048575/" + size},
        {"Range: bytes=1048000-5000000\r\n", 206, 1048000, 576, "bytes 1048000-1048575/" + size},
        {"Range: bytes=-5000000\r\n", 206, 0, bytes_.size(), "bytes 0-1048575/" + size},
        {"Range: bytes=5000000-\r\n", 416, 0, 0, "bytes */" + size},
        {"Range: bytes=1048576-1048577\r\n", 416, 0, 0, "bytes */" + size},
        {"Range: bytes=-0\r\n", 416, 0, 0, "bytes */" + size},
        // Not honoured: the whole file.
        {"Range: bytes=0-1,5-6\r\n", 200, 0, bytes_.size(), ""},
        {"Range: bytes=10-5\r\n", 200, 0, bytes_.size(), ""},
        {"Range: bytes=abc\r\n", 200, 0, bytes_.size(), ""},
        {"Range: items=0-5\r\n", 200, 0, bytes_.size(), ""},
        {"Range: bytes=0-99\r\nIf-Range: \"other\"\r\n", 200, 0, bytes_.size(), ""},
        {"Range: bytes=0-99\r\nIf-Range: " + etag + "\r\n", 206, 0, 100, "bytes 0-99/" + size},
    };
    // One connection for all: each answer's length must be right for the next to be read.
    RawConnection raw(server_->Port());
    for (const auto& c : cases) {
        ASSERT_TRUE(raw.Send("GET /tileback.data HTTP/1.1\r\nHost: x\r\n" + c.headers + "\r\n"));
        const std::string response = raw.ReadResponse(kAnswer);
        // Stops the test on a wrong status, since later answers on this connection may then be
        // misread. The message is cut to 300 bytes because the body can be a megabyte of random
        // data.
        ASSERT_EQ(StatusOf(response), c.status) << c.headers << response.substr(0, 300);
        EXPECT_EQ(HeaderOf(response, "Content-Range"), c.contentRange) << c.headers;
        EXPECT_EQ(HeaderOf(response, "Content-Length"), std::to_string(c.length)) << c.headers;
        EXPECT_EQ(HeaderOf(response, "ETag"), etag) << c.headers;
        // Compared inside EXPECT_TRUE because EXPECT_EQ would print both bodies on a mismatch. For
        // a 416 the expected part is substr(0, 0), an empty body.
        EXPECT_TRUE(BodyOf(response) == bytes_.substr(c.first, c.length)) << c.headers;
    }
    // A HEAD tells the length a range would have, and sends none of it.
    RawConnection head(server_->Port());
    // Asking to close lets the test read until the end of the connection and so catch stray body
    // bytes. Reading by Content-Length would wait for 10 bytes that a HEAD never sends.
    ASSERT_TRUE(head.Send("HEAD /tileback.data HTTP/1.1\r\nHost: x\r\nRange: bytes=0-9\r\n"
                          "Connection: close\r\n\r\n"));
    const std::string answer = head.ReadUntilClosed(kAnswer);
    EXPECT_EQ(StatusOf(answer), 206) << answer;
    EXPECT_EQ(HeaderOf(answer, "Content-Length"), "10");
    EXPECT_EQ(answer.size(), answer.find("\r\n\r\n") + 4) << "the HEAD sent a body";
}

// Calls the parser directly, which reaches cases the served file cannot show, such as an empty
// file, where even "bytes=0-" has no byte to give.
TEST(RangeHeader, ParsesOneRangeOfBytes) {
    using Kind = StaticFiles::ByteRange::Kind;
    // With size 10, "bytes=-3" starts at 10 - 3 = 7, and "bytes=9-99" is cut to the single byte 9.
    // The 20-digit start is 2^64, one more than 64 bits hold: it must make the header ignored, not
    // wrap round to 0 and become a part.
    const struct {
        const char* header;
        std::uint64_t size;
        Kind kind;
        std::uint64_t first;
        std::uint64_t length;
    } cases[] = {
        {"", 10, Kind::Whole, 0, 10},
        {"bytes=0-0", 10, Kind::Part, 0, 1},
        {"bytes=2-", 10, Kind::Part, 2, 8},
        {"bytes=-3", 10, Kind::Part, 7, 3},
        {"BYTES = 1-2", 10, Kind::Whole, 0, 10},
        {"bytes=1-2", 10, Kind::Part, 1, 2},
        {"bytes=9-99", 10, Kind::Part, 9, 1},
        {"bytes=10-", 10, Kind::Unsatisfiable, 0, 0},
        {"bytes=-1", 0, Kind::Unsatisfiable, 0, 0},
        {"bytes=0-", 0, Kind::Unsatisfiable, 0, 0},
        {"bytes=18446744073709551616-", 10, Kind::Whole, 0, 10},
        {"bytes=1-2,4-5", 10, Kind::Whole, 0, 10},
        {"bytes=", 10, Kind::Whole, 0, 10},
        {"bytes=-", 10, Kind::Whole, 0, 10},
        {"bytes=a-b", 10, Kind::Whole, 0, 10},
    };
    for (const auto& c : cases) {
        const auto r = StaticFiles::ParseRange(c.header, c.size);
        EXPECT_EQ(r.kind, c.kind) << c.header;
        // An unsatisfiable range has no bytes to point at, so its first and length are not
        // compared.
        if (r.kind != Kind::Unsatisfiable) {
            EXPECT_EQ(r.first, c.first) << c.header;
            EXPECT_EQ(r.length, c.length) << c.header;
        }
    }
}

} // namespace
} // namespace tileback::server::test
