// SPDX-License-Identifier: MIT
// The server's parts on their own: form reading, name rules, the token, the
// rate limiter's buckets, client addresses, options, log lines, score fields.

#include "TempDir.h"
#include "rules/ScoreRules.h"
#include "server/AccessToken.h"
#include "server/ClientAddress.h"
#include "server/FormFields.h"
#include "protocol/PlayerName.h"
#include "server/PostgresStore.h"
#include "server/RankingJson.h"
#include "server/RankingService.h"
#include "server/RateLimiter.h"
#include "server/RequestLog.h"
#include "server/SecureRandom.h"
#include "server/ServerError.h"
#include "server/ServerOptions.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <map>
#include <set>

namespace tileback::server::test {
namespace {

using namespace std::chrono_literals;

TEST(FormFields, DecodesPercentEscapesAndPlusStrictly) {
    const struct {
        const char* in;
        std::optional<std::string> out;
    } cases[] = {
        {"abc", "abc"},
        {"a+b", "a b"},
        {"%E3%81%82", "あ"},
        {"%e3%81%82", "あ"},
        {"%2B%26%3D", "+&="},
        {"%", std::nullopt},
        {"%4", std::nullopt},
        {"a%4", std::nullopt},
        {"%G0", std::nullopt},
        {"%%", std::nullopt},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormFields::Decode(c.in), c.out) << c.in;
    }
}

TEST(FormFields, TakesExactlyTheExpectedFieldsOnceEach) {
    const struct {
        const char* body;
        const char* error; // empty: accepted
    } cases[] = {
        {"id=1&name=a", ""},
        {"name=a&id=1", ""},
        {"id=&name=", ""},
        {"id=1&name=a=b", ""}, // the first '=' splits
        {"id=1", "missing field: name"},
        {"", "missing field: id"},
        {"id=1&name=a&id=2", "repeated field: id"},
        {"id=1&name=a&x=2", "unexpected field: x"},
        {"id=1&na%6De=a", ""}, // names are decoded too
        {"id=1&name=a&", "malformed form: empty field"},
        {"&id=1&name=a", "malformed form: empty field"},
        {"id=1&name", "malformed form: field without '='"},
        {"id=%ZZ&name=a", "malformed form: bad percent-encoding"},
    };
    for (const auto& c : cases) {
        std::string error;
        const auto form = FormFields::Parse(c.body, {"id", "name"}, error);
        EXPECT_EQ(form.has_value(), *c.error == '\0') << c.body;
        EXPECT_EQ(error, c.error) << c.body;
    }
    std::string error;
    const auto form = FormFields::Parse("name=%E5%90%8D+x&id=7", {"id", "name"}, error);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->Get("name"), "名 x");
    EXPECT_EQ(form->Get("id"), "7");
}

TEST(PlayerName, CountsUtf16CodeUnitsOfWellFormedUtf8Only) {
    const struct {
        std::string text;
        std::optional<std::size_t> units;
    } cases[] = {
        {"abc", 3},
        {"名前", 2},
        {"😀", 2},
        {"\xC2\xA9", 1},
        {"\xC0\xAF", std::nullopt},         // overlong '/'
        {"\xE0\x80\xAF", std::nullopt},     // overlong
        {"\xED\xA0\x80", std::nullopt},     // surrogate
        {"\xF4\x90\x80\x80", std::nullopt}, // above U+10FFFF
        {"\xE3\x81", std::nullopt},         // cut short
        {"\x80", std::nullopt},
        {"\xFF", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(protocol::PlayerName::Utf16Length(c.text), c.units) << c.text;
    }
    EXPECT_EQ(protocol::PlayerName::Problem(protocol::PlayerName::kDefault), "");
    EXPECT_EQ(protocol::PlayerName::Problem("12345678"), "");
    EXPECT_EQ(protocol::PlayerName::Problem("123456789"), "name: longer than 8 UTF-16 code units");
    EXPECT_EQ(protocol::PlayerName::Problem(""), "name: empty");
    EXPECT_EQ(protocol::PlayerName::Problem("a\tb"), "name: holds a control character");
    EXPECT_EQ(protocol::PlayerName::Problem("\xC2\x9F"), "name: holds a control character");
    EXPECT_EQ(protocol::PlayerName::Problem("a\xC2\xA0" "b"), ""); // no-break space is no control
}

// A name must read as what it is: nothing that hides itself, turns the text
// around it, or leaves nothing to read.
TEST(PlayerName, RefusesWhatCanHideOrDisguiseTheNameShown) {
    struct Case {
        const char* name;
        const char* problem;
    };
    const std::vector<Case> cases = {
        {"   ", "name: only spaces"},
        {"\xE3\x80\x80\xC2\xA0", "name: only spaces"},                      // ideographic, no-break
        {"ab\xE2\x80\xAE" "cd", "name: holds a character that is not shown"},   // right-to-left override
        {"ab\xE2\x81\xA6" "cd", "name: holds a character that is not shown"},   // left-to-right isolate
        {"a\xE2\x80\x8B" "b", "name: holds a character that is not shown"},     // zero-width space
        {"a\xE2\x80\x8D" "b", "name: holds a character that is not shown"},     // zero-width joiner
        {"\xEF\xBB\xBFname", "name: holds a character that is not shown"},   // byte-order mark
        {"a\xE2\x80\xA8" "b", "name: holds a character that is not shown"},     // line separator
        {"a\xE2\x80\xA9" "b", "name: holds a character that is not shown"},     // paragraph separator
        {"a\xEF\xB7\x90", "name: holds a noncharacter"},                     // U+FDD0
        {"a\xEF\xBF\xBF", "name: holds a noncharacter"},                     // U+FFFF
        {"a\xF0\x9F\xBF\xBE", "name: holds a noncharacter"},                // U+1FFFE
        {" Ann ", ""},
        {"\xE5\xA4\xAA\xE9\x83\x8E", ""},                                  // 太郎
        {"\xF0\x9F\x98\x80", ""},                                           // an emoji
    };
    for (const Case& c : cases) {
        EXPECT_EQ(protocol::PlayerName::Problem(c.name), c.problem) << c.name;
    }
}

TEST(AccessToken, IsMadeOnceKeptPrivateAndReadBack) {
    TempDir dir;
    const auto file = dir / "deep" / "server" / "token";
    const AccessToken made = AccessToken::LoadOrCreate(file);
    EXPECT_TRUE(made.Created());
    EXPECT_TRUE(AccessToken::IsWellFormed(made.Value()));
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(file.parent_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    const AccessToken again = AccessToken::LoadOrCreate(file);
    EXPECT_FALSE(again.Created());
    EXPECT_EQ(again.Value(), made.Value());
    EXPECT_TRUE(again.Matches(made.Value()));
    EXPECT_FALSE(again.Matches(made.Value().substr(1)));
    EXPECT_FALSE(again.Matches(""));
}

TEST(AccessToken, RefusesFilesOthersCanReadOrThatHoldNoToken) {
    TempDir dir;
    const auto write = [&](const std::string& name, const std::string& text, mode_t mode) {
        const auto path = dir / name;
        std::ofstream(path) << text;
        ::chmod(path.c_str(), mode);
        return path;
    };
    const std::string good(100, 'a');
    EXPECT_NO_THROW(AccessToken::LoadOrCreate(write("ok", good + "\n", 0600)));
    EXPECT_NO_THROW(AccessToken::LoadOrCreate(write("crlf", good + "\r\n", 0400)));
    for (const auto& [name, text, mode] : std::vector<std::tuple<std::string, std::string, mode_t>>{
             {"open", good, 0644},
             {"group", good, 0640},
             {"short", std::string(99, 'a'), 0600},
             {"long", std::string(101, 'a'), 0600},
             {"symbols", std::string(99, 'a') + "-", 0600},
             {"empty", "", 0600},
         }) {
        EXPECT_THROW(AccessToken::LoadOrCreate(write(name, text, mode)), ServerError) << name;
    }
    try {
        AccessToken::LoadOrCreate(dir / "open");
    } catch (const ServerError& e) {
        EXPECT_NE(std::string(e.what()).find("chmod 600"), std::string::npos) << e.what();
    }
}

TEST(SecureRandom, DrawsFromTheWholeAlphabet) {
    const std::string text = SecureRandom::Alphanumeric(20000);
    const std::set<char> seen(text.begin(), text.end());
    EXPECT_EQ(seen.size(), 62u);
    EXPECT_TRUE(AccessToken::IsWellFormed(SecureRandom::Alphanumeric(100)));
    const std::string hex = SecureRandom::Hex(16);
    EXPECT_EQ(hex.size(), 32u);
    EXPECT_EQ(hex.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(SecureRandom::Hex(16), hex);
}

TEST(RateLimiter, AllowsABurstThenTheRate) {
    RateLimiter limiter(5, 10);
    const auto t0 = RateLimiter::Clock::now();
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(limiter.Take("a", t0), 0) << i;
    }
    EXPECT_EQ(limiter.Take("a", t0), 1);
    EXPECT_EQ(limiter.Take("b", t0), 0);
    // One token in 200 ms.
    EXPECT_EQ(limiter.Take("a", t0 + 199ms), 1);
    EXPECT_EQ(limiter.Take("a", t0 + 201ms), 0);
    EXPECT_EQ(limiter.Take("a", t0 + 202ms), 1);
    // Refilled to the burst, never beyond.
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(limiter.Take("a", t0 + 60s), 0);
    }
    EXPECT_EQ(limiter.Take("a", t0 + 60s), 1);
    RateLimiter slow(0.1, 1);
    EXPECT_EQ(slow.Take("a", t0), 0);
    EXPECT_EQ(slow.Take("a", t0), 10);
    RateLimiter off(0, 1);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(off.Take("a", t0), 0);
    }
}

TEST(RateLimiter, KeepsABoundedTableOfClients) {
    RateLimiter limiter(1, 2, 1600);
    const auto t0 = RateLimiter::Clock::now();
    for (int i = 0; i < 20000; ++i) {
        limiter.Take("client-" + std::to_string(i), t0);
    }
    EXPECT_LE(limiter.Clients(), 1600u);
    // Clients that went quiet are forgotten to make room.
    EXPECT_EQ(limiter.Take("late", t0 + 10s), 0);
    EXPECT_EQ(limiter.Take("late", t0 + 10s), 0);
    EXPECT_EQ(limiter.Take("late", t0 + 10s), 1);
    EXPECT_LE(limiter.Clients(), 1600u);
}

TEST(ClientAddress, KeysIpv6ByItsNetworkAndUnwrapsMappedIpv4) {
    EXPECT_EQ(ClientAddress::Key("192.0.2.7"), "192.0.2.7");
    EXPECT_EQ(ClientAddress::Key("::ffff:192.0.2.7"), "192.0.2.7");
    EXPECT_EQ(ClientAddress::Key("2001:db8:1:2:3:4:5:6"), "2001:db8:1:2::/64");
    EXPECT_EQ(ClientAddress::Key("2001:db8:1:2::9"), "2001:db8:1:2::/64");
    EXPECT_EQ(ClientAddress::Key("not an address"), "not an address");
}

TEST(ClientAddress, BelievesXForwardedForOnlyFromTrustedProxies) {
    const std::vector<std::string> trusted{"10.0.0.1", "10.0.0.2"};
    const struct {
        const char* peer;
        const char* forwarded;
        const char* client;
    } cases[] = {
        {"203.0.113.5", "198.51.100.1", "203.0.113.5"}, // not a proxy: ignored
        {"10.0.0.1", "198.51.100.1", "198.51.100.1"},
        {"10.0.0.1", "6.6.6.6, 198.51.100.1", "198.51.100.1"},  // the client wrote the first
        {"10.0.0.1", "198.51.100.1, 10.0.0.2", "198.51.100.1"}, // through two proxies
        {"10.0.0.1", "", "10.0.0.1"},
        {"10.0.0.1", "garbage", "10.0.0.1"},
        {"10.0.0.1", " 2001:db8::1 ", "2001:db8::1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ClientAddress::Resolve(c.peer, c.forwarded, trusted), c.client)
            << c.peer << " " << c.forwarded;
    }
}

TEST(ServerOptions, ReadsTheCommandLine) {
    const ServerOptions o = ServerOptions::Parse(
        {"--listen", "[::1]:9000", "--db=postgresql://u@h/db", "--token-file", "t", "--threads",
         "64", "--rate", "2.5", "--trusted-proxy", "10.0.0.1", "--log", "l"});
    EXPECT_EQ(o.host, "::1");
    EXPECT_EQ(o.port, 9000);
    EXPECT_EQ(o.db, "postgresql://u@h/db");
    EXPECT_EQ(o.tokenFile, "t");
    EXPECT_EQ(o.threads, 64u);
    EXPECT_DOUBLE_EQ(o.rate, 2.5);
    EXPECT_EQ(o.trustedProxies, std::vector<std::string>{"10.0.0.1"});
    EXPECT_EQ(o.log, "l");
    EXPECT_EQ(ServerOptions::Parse({"--listen", "0.0.0.0:0"}).port, 0);
    for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
             {"--listen", "8080"},
             {"--listen", "host:"},
             {"--listen", "host:70000"},
             {"--listen", "::1:80"},
             {"--rate", "-1"},
             {"--rate", "fast"},
             {"--rate", "nan"},
             {"--threads", "1"},
             {"--threads"},
             {"--db="},
             {"--trusted-proxy", "lb.example"},
             {"--wat"},
         }) {
        EXPECT_THROW(ServerOptions::Parse(bad), ServerError) << bad[0];
    }
}

TEST(RankingService, ScoreIsTenDigitsAtMostAndNoMoreThanTheGameCanReach) {
    const GameSettings settings{5, 3};
    const int bound = ScoreRules::MaxScore(settings);
    const std::string notDecimal = "score: not a decimal integer";
    const std::string above =
        "score: above " + std::to_string(bound) + ", the most a game of 5-3 can reach";
    const struct {
        std::string text;
        std::optional<int> score;
        std::string error;
    } cases[] = {
        {"0", 0, ""},
        {std::to_string(bound), bound, ""},
        {std::to_string(bound + 1), std::nullopt, above},
        {"0000000120", 120, ""},
        {"00000000120", std::nullopt, notDecimal},
        {"9999999999", std::nullopt, above},
        {"99999999999", std::nullopt, notDecimal},
        {"", std::nullopt, notDecimal},
        {"-1", std::nullopt, notDecimal},
        {"+1", std::nullopt, notDecimal},
        {" 1", std::nullopt, notDecimal},
        {"1e2", std::nullopt, notDecimal},
    };
    for (const auto& c : cases) {
        std::string error = "left over";
        EXPECT_EQ(RankingService::ParseScore(c.text, settings, error), c.score) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

// Options from a configuration file, the environment and the command line.
class LayeredOptions : public ::testing::Test {
protected:
    ServerOptions Load(const std::string& file, std::map<std::string, std::string> env,
                       std::vector<std::string> args) {
        if (!file.empty()) {
            std::ofstream(config_) << file;
            args.insert(args.begin(), {"--config", config_.string()});
        }
        return ServerOptions::Load(args, [env](const std::string& name) {
            const auto it = env.find(name);
            return it == env.end() ? std::nullopt : std::optional<std::string>(it->second);
        });
    }
    // The message of the ServerError that loading throws, or "".
    std::string Refusal(const std::string& file, std::map<std::string, std::string> env,
                        std::vector<std::string> args) {
        try {
            Load(file, std::move(env), std::move(args));
        } catch (const ServerError& e) {
            return e.what();
        }
        return "";
    }
    TempDir dir_;
    std::filesystem::path config_ = dir_ / "ranking.conf";
};

TEST_F(LayeredOptions, TheCommandLineWinsOverTheEnvironmentWhichWinsOverTheFile) {
    const std::string file = "# the deployment's options\n"
                             "[tileback-ranking]\n"
                             "listen = 0.0.0.0:8081\n"
                             "rate = 3\n"
                             "db = \"postgresql://ranking@db/ranking\"\n"
                             "trusted-proxy = 10.0.0.1\n"
                             "trusted-proxy = 10.0.0.2\n"
                             "  ; an aside\n"
                             "io-threads = 2\n";
    const ServerOptions fileOnly = Load(file, {}, {});
    EXPECT_EQ(fileOnly.host, "0.0.0.0");
    EXPECT_EQ(fileOnly.port, 8081);
    EXPECT_DOUBLE_EQ(fileOnly.rate, 3);
    EXPECT_EQ(fileOnly.db, "postgresql://ranking@db/ranking");
    EXPECT_EQ(fileOnly.trustedProxies, (std::vector<std::string>{"10.0.0.1", "10.0.0.2"}));
    EXPECT_EQ(fileOnly.ioThreads, 2u);
    EXPECT_EQ(fileOnly.config, config_.string());

    const ServerOptions layered =
        Load(file,
             {{"TILEBACK_RANKING_RATE", "4"},
              {"TILEBACK_RANKING_TRUSTED_PROXY", "10.0.0.3, 10.0.0.4"},
              {"TILEBACK_RANKING_CLIENT_CONNECTIONS", "7"},
              {"TILEBACK_RANKING_DB_PASSWORD", "from the environment"}},
             {"--rate", "5"});
    EXPECT_EQ(layered.port, 8081);
    EXPECT_DOUBLE_EQ(layered.rate, 5);
    EXPECT_EQ(layered.trustedProxies, (std::vector<std::string>{"10.0.0.3", "10.0.0.4"}));
    EXPECT_EQ(layered.clientConnections, 7u);
    EXPECT_EQ(layered.dbPassword, "from the environment");

    // The file may also be named by the environment.
    const ServerOptions named = ServerOptions::Load({}, [&](const std::string& name) {
        return name == "TILEBACK_RANKING_CONFIG" ? std::optional<std::string>(config_.string())
                                                 : std::nullopt;
    });
    EXPECT_EQ(named.port, 8081);
}

TEST_F(LayeredOptions, ABadValueSaysWhereItCameFrom) {
    const struct {
        std::string file;
        std::map<std::string, std::string> env;
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {"rate = 1\nrate = fast\n", {}, {}, config_.string() + ":2: rate: expected requests a second"},
        {"colour = blue\n", {}, {}, config_.string() + ":1: colour: unknown option"},
        {"listen\n", {}, {}, config_.string() + ":1: expected name = value"},
        {"[open\n", {}, {}, config_.string() + ":1: expected [section]"},
        {"", {{"TILEBACK_RANKING_THREADS", "1"}}, {}, "TILEBACK_RANKING_THREADS: expected a whole number"},
        {"", {{"TILEBACK_RANKING_TRUSTED_PROXY", "10.0.0.1,lb"}}, {}, "TILEBACK_RANKING_TRUSTED_PROXY: expected an IP address"},
        {"", {}, {"--config", (dir_ / "missing").string()}, "--config: cannot read"},
        // A password on the command line is refused: ps shows it to everyone.
        {"", {}, {"--db", "postgresql://ranking:secret@db/ranking"}, "--db: a password on the command line"},
        {"", {}, {"--db=postgresql://ranking@db/ranking?password=secret"}, "--db: a password on the command line"},
    };
    for (const auto& c : cases) {
        const std::string said = Refusal(c.file, c.env, c.args);
        EXPECT_EQ(said.rfind(c.says, 0), 0u) << said << "\n  expected: " << c.says;
        EXPECT_EQ(said.find("secret"), std::string::npos) << said;
    }
    // In a file or the environment a URL may hold its password.
    EXPECT_EQ(Load("db = postgresql://ranking:secret@db/ranking\n", {}, {}).db,
              "postgresql://ranking:secret@db/ranking");
}

TEST_F(LayeredOptions, ThePasswordFileMustBeItsOwnersAlone) {
    const auto file = dir_ / "password";
    std::ofstream(file) << "s3cret\n";
    ::chmod(file.c_str(), 0640);
    EXPECT_NE(Refusal("", {}, {"--db-password-file", file.string()}).find("chmod 600"),
              std::string::npos);
    ::chmod(file.c_str(), 0600);
    EXPECT_EQ(Load("", {}, {"--db-password-file", file.string()}).dbPassword, "s3cret");
    EXPECT_EQ(Load("db-password-file = " + file.string() + "\n", {}, {}).dbPassword, "s3cret");
}

TEST(RequestLog, SanitizedKeepsOneLineAndMasksLongRuns) {
    EXPECT_EQ(RequestLog::Sanitized("/home/ranking.json"), "/home/ranking.json");
    EXPECT_EQ(RequestLog::Sanitized("/ranking____abcdefghijklmnop/x"), "/ranking____*/x");
    EXPECT_EQ(RequestLog::Sanitized("a\nb\"c"), "a\\x0a" "b\\x22" "c");
    EXPECT_EQ(RequestLog::Sanitized(std::string(500, '/')).size(), 200u);
}

TEST(PostgresStore, RedactsThePasswordOfItsUrl) {
    EXPECT_EQ(PostgresStore::Redacted("postgresql://user:secret@db.example:5432/ranking"),
              "postgresql://user:***@db.example:5432/ranking");
    EXPECT_EQ(PostgresStore::Redacted("postgresql://user@db/ranking?password=secret&x=1"),
              "postgresql://user@db/ranking?password=***&x=1");
    EXPECT_EQ(PostgresStore::Redacted("postgresql:///ranking"), "postgresql:///ranking");
}

TEST(RankingJson, EscapesWhatJsonNeedsAndKeepsUtf8) {
    EXPECT_EQ(RankingJson::PlayerInfo({"ab", "名\"\\\x01"}),
              R"({"name":"名\"\\\u0001","id":"ab"})");
    EXPECT_EQ(RankingJson::Ranking({}), "[]");
}

} // namespace
} // namespace tileback::server::test
