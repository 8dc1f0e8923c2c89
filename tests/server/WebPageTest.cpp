// SPDX-License-Identifier: MIT
// What the browser build needs of the server: answers a page of another
// origin may read (CORS) and its preflights, and, with --web-root, the page's
// own files beside the ranking, compressed where the client takes it.

#include "TestServer.h"
#include "server/ServerError.h"
#include "server/ServerOptions.h"
#include "server/StaticFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <random>

namespace tileback::server::test {
namespace {

namespace fs = std::filesystem;

// Parent folders are made first, so a file in a new subfolder such as sub/index.html needs no step
// of its own. Binary mode keeps the bytes and lengths exact, which the body and Content-Length
// checks rely on. An existing file is replaced. The temporary stream closes at the end of the
// statement, so the bytes are handed over before the caller starts a server or sends a request.
void Write(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

// Sends one request on a connection of its own. A method other than GET, HEAD or OPTIONS goes out
// as a POST, and only a POST uses `body` and `type`. The reply is not asserted here, so refusals
// can be tested the same way as successes.
Reply Send(const TestServer& server, const std::string& method, const std::string& path,
           const httplib::Headers& headers = {}, const std::string& body = "",
           const std::string& type = "") {
    httplib::Client client("127.0.0.1", server.Port());
    client.set_read_timeout(10, 0);
    // Bodies are compared as they were sent. The .gz files of these tests hold plain words, not
    // real gzip data, so a client that unpacked them would fail or hide which file came.
    client.set_decompress(false);
    const httplib::Result result = [&] {
        if (method == "GET") {
            return client.Get(path.c_str(), headers);
        }
        if (method == "HEAD") {
            return client.Head(path.c_str(), headers);
        }
        if (method == "OPTIONS") {
            return client.Options(path.c_str(), headers);
        }
        return client.Post(path.c_str(), headers, body, type.c_str());
    }();
    Reply r;
    // The result is false when no answer arrived. The Reply then stays as constructed, and the
    // caller's status check reports the failure instead of a null result being read.
    if (result) {
        r.status = result->status;
        r.body = result->body;
        r.headers = result->headers;
    }
    return r;
}

// A server on a fresh SQLite ranking, serving `webRoot` if given.
class WebServer {
public:
    // `rate` replaces the one in the defaults even when the caller leaves it out, so a test about
    // limits has to pass its own. Without a `webRoot` the config keeps the default for that field.
    explicit WebServer(std::optional<fs::path> webRoot = std::nullopt, double rate = 0.0) {
        RankingServer::Config config = TestServer::Defaults();
        config.rate = rate;
        if (webRoot) {
            config.webRoot = webRoot->string();
        }
        store_ = place_.Open();
        server_ = std::make_unique<TestServer>(*store_, config);
    }
    // The server goes first because it was built on a reference to the store, and the store goes
    // before the place it was opened from. Destroying the fields in reverse order of declaration
    // would give the same sequence, so keep the two in step.
    ~WebServer() {
        server_.reset();
        store_.reset();
    }
    TestServer& operator*() { return *server_; }
    TestServer* operator->() { return server_.get(); }

private:
    // Declared first, so it is built before the store is opened from it and destroyed after both
    // other fields.
    StorePlace place_{StoreKind::Sqlite};
    std::unique_ptr<RankingStore> store_;
    std::unique_ptr<TestServer> server_;
};

TEST(Cors, EveryAnswerToTheRightTokenMayBeReadByAnyOrigin) {
    WebServer server;
    // The POST rows below name this player, so it has to exist before the table is built.
    const std::string id = server->NewPlayer();
    const httplib::Headers origin{{"Origin", "http://127.0.0.1:9"}};
    const struct {
        std::string method;
        std::string endpoint;
        std::string body;
        std::string type;
        int status;
    } cases[] = {
        {"GET", "home/ranking.json", "", "", 200},
        {"GET", "home/create_player_id.json", "", "", 200},
        {"POST", "home/regist_if_new_record.json", "id=" + id + "&chainAndN=4-2&score=9",
         "application/x-www-form-urlencoded", 200},
        {"POST", "home/update_player_name.json", "id=" + id + "&name=a",
         "application/x-www-form-urlencoded", 200},
        // Refusals too, so a page sees why rather than a bare failure.
        {"GET", "home/regist_if_new_record.json", "", "", 405},
        {"POST", "home/update_player_name.json", "id=" + id, "text/plain", 415},
        {"GET", "home/none.json", "", "", 404},
    };
    // Each row sends the same Origin, and the answer is expected to carry "*", not that origin
    // echoed back. The body is added to the failure message because it may say why the status
    // differs.
    for (const auto& c : cases) {
        const Reply r =
            Send(*server, c.method, server->Base() + c.endpoint, origin, c.body, c.type);
        EXPECT_EQ(r.status, c.status) << c.method << " " << c.endpoint << ": " << r.body;
        EXPECT_EQ(r.Header("Access-Control-Allow-Origin"), "*") << c.method << " " << c.endpoint;
    }
    // The token stays the key: without it nothing is opened to other origins.
    const Reply wrong =
        Send(*server, "GET", "/ranking____" + std::string(100, 'x') + "/home/ranking.json", origin);
    EXPECT_EQ(wrong.status, 404);
    EXPECT_EQ(wrong.Header("Access-Control-Allow-Origin"), "");
}

TEST(Cors, APreflightIsAllowedTheEndpointsMethodAndAFormsContentType) {
    WebServer server;
    const httplib::Headers preflight{{"Origin", "http://127.0.0.1:9"},
                                     {"Access-Control-Request-Method", "POST"},
                                     {"Access-Control-Request-Headers", "content-type"}};
    // The methods are compared as one string, so order and spacing count: ranking.json must answer
    // exactly "GET, POST". The preflight asks for POST throughout, and create_player_id.json still
    // answers 204 while naming only GET.
    for (const auto& [endpoint, method] : std::vector<std::pair<std::string, std::string>>{
             {"home/regist_if_new_record.json", "POST"},
             {"home/update_player_name.json", "POST"},
             {"home/player_handle.json", "POST"},
             {"home/ranking.json", "GET, POST"},
             {"home/create_player_id.json", "GET"}}) {
        const Reply r = Send(*server, "OPTIONS", server->Base() + endpoint, preflight);
        EXPECT_EQ(r.status, 204) << endpoint;
        EXPECT_EQ(r.Header("Access-Control-Allow-Origin"), "*") << endpoint;
        EXPECT_EQ(r.Header("Access-Control-Allow-Methods"), method) << endpoint;
        EXPECT_EQ(r.Header("Access-Control-Allow-Headers"), "Content-Type") << endpoint;
        EXPECT_EQ(r.body, "");
    }
    // A preflight stores nothing, and a wrong token learns nothing.
    EXPECT_EQ(server->Ranking(), nlohmann::json::array());
    const Reply wrong =
        Send(*server, "OPTIONS", "/ranking____" + std::string(100, 'x') + "/home/ranking.json",
             preflight);
    EXPECT_EQ(wrong.status, 404);
    EXPECT_EQ(wrong.Header("Access-Control-Allow-Origin"), "");
}

// Each test gets a fresh pair of directories: `dir_` is the root that is served, and `outside_`
// holds a file that must not be reachable through it. A test may add or replace files in its own
// body without touching the others.
class WebRoot : public ::testing::Test {
protected:
    WebRoot() {
        Write(dir_ / "index.html", "<!doctype html>page");
        Write(dir_ / "tileback.js", "js");
        Write(dir_ / "tileback.wasm", "wasm");
        // The length is given because the data starts with a zero byte. Built from the literal
        // alone, the string would end there and be empty.
        Write(dir_ / "tileback.data", std::string("\0\1\2", 3));
        Write(dir_ / "sub" / "index.html", "sub page");
        Write(dir_ / ".hidden", "secret");
        Write(outside_ / "secret.txt", "outside");
        // The link's own name lies inside the root and only its target lies outside, so a check of
        // the requested path alone would let it through.
        fs::create_symlink(outside_ / "secret.txt", dir_ / "link.txt");
        // A directory without an index.html, to show that it is answered 404 and not with a
        // listing.
        fs::create_directories(dir_ / "empty");
    }

    TempDir dir_;
    TempDir outside_;
};

// A path ending in a slash is answered with that directory's index.html, and the query is ignored
// when the file is looked up. The 404 rows leave type and body empty because those are compared
// only for a 200.
TEST_F(WebRoot, ServesItsFilesByTheirTypeAndNothingOutsideThem) {
    WebServer server(dir_.Path());
    const struct {
        std::string path;
        int status;
        std::string type;
        std::string body;
    } cases[] = {
        {"/", 200, "text/html; charset=utf-8", "<!doctype html>page"},
        {"/index.html", 200, "text/html; charset=utf-8", "<!doctype html>page"},
        {"/?arg=--scene&arg=Main", 200, "text/html; charset=utf-8", "<!doctype html>page"},
        {"/tileback.js", 200, "text/javascript; charset=utf-8", "js"},
        {"/tileback.wasm", 200, "application/wasm", "wasm"},
        {"/tileback.data", 200, "application/octet-stream", std::string("\0\1\2", 3)},
        {"/sub/", 200, "text/html; charset=utf-8", "sub page"},
        {"/missing.js", 404, "", ""},
        {"/empty", 404, "", ""},
        {"/.hidden", 404, "", ""},
        {"/sub/../.hidden", 404, "", ""},
        {"/link.txt", 404, "", ""},
        {"/%2e%2e/secret.txt", 404, "", ""},
        {"//tileback.js", 404, "", ""},
    };
    for (const auto& c : cases) {
        const Reply r = Send(*server, "GET", c.path);
        EXPECT_EQ(r.status, c.status) << c.path;
        if (c.status == 200) {
            EXPECT_EQ(r.Header("Content-Type"), c.type) << c.path;
            EXPECT_EQ(r.body, c.body) << c.path;
            EXPECT_EQ(r.Header("Cache-Control"), "no-cache") << c.path;
        }
    }
    // A path that climbs out as the client sent it, not as a client library would tidy it.
    RawConnection raw(server->Port());
    // The request names `outside_` by its last path component, as it would be reached from a
    // directory beside it. "Connection: close" asks the server to end the connection after
    // answering, which is what ReadUntilClosed waits for.
    ASSERT_TRUE(raw.Send("GET /../" + outside_.Path().filename().string() +
                         "/secret.txt HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"));
    EXPECT_EQ(StatusOf(raw.ReadUntilClosed(std::chrono::seconds(5))), 404);
    // Files are read, never written; the ranking is still where it was.
    EXPECT_EQ(
        Send(*server, "POST", "/index.html", {}, "x=1", "application/x-www-form-urlencoded").status,
        405);
    EXPECT_EQ(server->Get("home/ranking.json").status, 200);
}

TEST_F(WebRoot, SendsTheGzipCopyToAClientThatTakesIt) {
    Write(dir_ / "tileback.wasm.gz", "gzipped wasm");
    // A copy older than its file is stale: never sent.
    Write(dir_ / "tileback.js.gz", "old gzipped js");
    // The time is set back by hand because two files written one after the other can carry nearly
    // the same time. An hour leaves no doubt about which is older.
    fs::last_write_time(dir_ / "tileback.js.gz",
                        fs::last_write_time(dir_ / "tileback.js") - std::chrono::hours(1));
    WebServer server(dir_.Path());
    const struct {
        std::string path;
        std::string accept;
        std::string body;
        bool gzip;
    } cases[] = {
        {"/tileback.wasm", "gzip, deflate, br", "gzipped wasm", true},
        {"/tileback.wasm", "br;q=1.0, GZIP;q=0.5", "gzipped wasm", true},
        {"/tileback.wasm", "gzip;q=0", "wasm", false},
        {"/tileback.wasm", "deflate", "wasm", false},
        {"/tileback.wasm", "", "wasm", false},
        {"/tileback.js", "gzip", "js", false},
        {"/tileback.data", "gzip", std::string("\0\1\2", 3), false},
    };
    // The copies hold other words than their files, so the body alone tells which one was sent.
    // tileback.data has no copy and comes plain even though gzip is accepted.
    for (const auto& c : cases) {
        httplib::Headers headers;
        // An empty `accept` stands for a request to which the test adds no such header, not for a
        // header with an empty value.
        if (!c.accept.empty()) {
            headers.emplace("Accept-Encoding", c.accept);
        }
        const Reply r = Send(*server, "GET", c.path, headers);
        EXPECT_EQ(r.status, 200) << c.path << " " << c.accept;
        EXPECT_EQ(r.body, c.body) << c.path << " " << c.accept;
        EXPECT_EQ(r.Header("Content-Encoding"), c.gzip ? "gzip" : "") << c.path << " " << c.accept;
        // The type stays that of the file asked for: the gzip copy of tileback.wasm is still
        // application/wasm, and only Content-Encoding tells the two apart.
        EXPECT_EQ(r.Header("Content-Type"), StaticFiles::TypeOf(c.path)) << c.path;
    }
    // This request gets the plain file, and the header is needed there too: a cache that stored
    // the answer without it could hand it to clients with other encodings.
    EXPECT_EQ(Send(*server, "GET", "/tileback.wasm").Header("Vary"), "Accept-Encoding");
}

TEST_F(WebRoot, ARevalidationOfAnUnchangedFileIsAnswered304AndAHeadHasNoBody) {
    WebServer server(dir_.Path());
    const Reply first = Send(*server, "GET", "/tileback.js");
    const std::string etag = first.Header("ETag");
    // Without a tag the conditional requests below would prove nothing, so the test stops here.
    ASSERT_FALSE(etag.empty());
    const Reply again = Send(*server, "GET", "/tileback.js", {{"If-None-Match", etag}});
    EXPECT_EQ(again.status, 304);
    EXPECT_EQ(again.body, "");
    // The new text differs in length as well, 6 bytes against 2, so the change does not show in
    // the file's time alone.
    Write(dir_ / "tileback.js", "new js");
    const Reply changed = Send(*server, "GET", "/tileback.js", {{"If-None-Match", etag}});
    EXPECT_EQ(changed.status, 200);
    EXPECT_EQ(changed.body, "new js");

    const Reply head = Send(*server, "HEAD", "/index.html");
    EXPECT_EQ(head.status, 200);
    // The length a GET would have: 15 bytes of "<!doctype html>" and 4 of "page".
    EXPECT_EQ(head.Header("Content-Length"), "19");
    EXPECT_EQ(head.body, "");
}

TEST_F(WebRoot, ALargeFileArrivesWhole) {
    // 3,145,745 bytes. The extra 17 keep the size off a round block boundary, so a sender working
    // in such blocks has a short last piece to get right.
    std::string bytes(3 * 1024 * 1024 + 17, '\0');
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(5);
    for (char& b : bytes) {
        b = static_cast<char>(random());
    }
    Write(dir_ / "tileback.data", bytes);
    WebServer server(dir_.Path());
    const Reply r = Send(*server, "GET", "/tileback.data");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.Header("Content-Length"), std::to_string(bytes.size()));
    // Compared with == inside EXPECT_TRUE so that a failure prints the size and not megabytes of
    // binary data.
    EXPECT_TRUE(r.body == bytes) << r.body.size() << " bytes came";
}

TEST_F(WebRoot, ThePageLearnsTheBasePathAtItsOwnOriginAndOnlyThere) {
    WebServer server(dir_.Path());
    const Reply about = Send(*server, "GET", RankingServer::kAboutPath);
    EXPECT_EQ(about.status, 200);
    EXPECT_EQ(about.Header("Content-Type"), "application/json");
    EXPECT_EQ(about.Header("Cache-Control"), "no-store");
    // Without this header a browser keeps the answer from pages of other origins, which would
    // otherwise learn the base path from it.
    EXPECT_EQ(about.Header("Access-Control-Allow-Origin"), "");
    // The whole object is compared, so a further key in the answer fails the test.
    EXPECT_EQ(nlohmann::json::parse(about.body), nlohmann::json({{"baseUrl", server->Base()}}));
    // The log never shows the token, whatever path it went out on.
    EXPECT_EQ(server->LogText().find(server->Token()), std::string::npos);

    WebServer plain;
    EXPECT_EQ(Send(*plain, "GET", RankingServer::kAboutPath).status, 404);
    EXPECT_EQ(Send(*plain, "GET", "/").status, 404);
}

TEST_F(WebRoot, LoadingThePageDrawsNothingFromTheRankingsRate) {
    // One request a second, bursts of two.
    WebServer server(dir_.Path(), 1.0);
    // Twenty requests, ten times the burst, all have to pass. The two ranking calls after them
    // then find the burst still whole, and the third, sent at once, is refused.
    for (int load = 0; load < 5; ++load) {
        for (const char* file : {"/", "/tileback.js", "/tileback.wasm", "/tileback.data"}) {
            EXPECT_EQ(Send(*server, "GET", file).status, 200) << load << " " << file;
        }
    }
    EXPECT_EQ(server->Get("home/ranking.json").status, 200);
    EXPECT_EQ(server->Get("home/ranking.json").status, 200);
    const Reply limited = server->Get("home/ranking.json");
    EXPECT_EQ(limited.status, 429);
    // Without a web root, what lies outside the ranking counts as before.
    WebServer plain(std::nullopt, 1.0);
    EXPECT_EQ(Send(*plain, "GET", "/").status, 404);
    EXPECT_EQ(Send(*plain, "GET", "/").status, 404);
    EXPECT_EQ(Send(*plain, "GET", "/").status, 429);
}

TEST_F(WebRoot, AWebRootThatIsNoDirectoryStopsTheStart) {
    // The check is made on construction, both for a path that does not exist and for one that is a
    // file.
    EXPECT_THROW(StaticFiles((dir_ / "missing").string()), ServerError);
    EXPECT_THROW(StaticFiles((dir_ / "index.html").string()), ServerError);
    const ServerOptions o = ServerOptions::Parse({"--web-root", dir_.Path().string()});
    EXPECT_EQ(o.webRoot, dir_.Path().string());
    // An empty value is refused while parsing, before a directory is looked for. This also covers
    // the form with "=", where the line above passes the value as a separate argument.
    EXPECT_THROW(ServerOptions::Parse({"--web-root="}), ServerError);
}

TEST(StaticFilesTypes, AcceptEncodingTakesGzipUnlessItsWeightIsZero) {
    const struct {
        const char* header;
        bool gzip;
    } cases[] = {
        {"gzip", true},         {"GZip", true},        {"x-gzip", true},    {"deflate, gzip", true},
        {"gzip;q=0.001", true}, {" gzip ; q=1", true}, {"gzip;q=0", false}, {"gzip;q=0.000", false},
        {"gzipped", false},     {"", false},           {"br", false},       {"*", false},
    };
    // The coding's name is matched whole and without regard to case, so "gzipped" does not count,
    // while "x-gzip" does. The weight is read as a number: 0.001 accepts and 0.000 refuses. A bare
    // "*" is not taken as accepting gzip.
    for (const auto& c : cases) {
        EXPECT_EQ(StaticFiles::TakesGzip(c.header), c.gzip) << c.header;
    }
}

} // namespace
} // namespace tileback::server::test
