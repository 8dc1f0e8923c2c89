// What the operator sees: health and readiness, the counters of /metrics,
// and what a client is told when the database fails or it is over the rate.

#include "StoreFixture.h"

#include "server/StoreError.h"

#include <atomic>
#include <regex>

namespace tileback::server::test {
namespace {

using nlohmann::json;

// A real store whose database can be made to fail, as a lost disk or a
// database server going down would.
class FailableStore : public RankingStore {
public:
    // The base is initialised before real_, so the rule is read from the store before the pointer
    // is moved away. The store passed in must not be null.
    explicit FailableStore(std::unique_ptr<RankingStore> real)
        : RankingStore(real->UnverifiedRule()), real_(std::move(real)) {}
    void SetDown(bool down) { down_ = down; }

    bool AddPlayer(const PlayerRecord& p) override { return Up().AddPlayer(p); }
    using RankingStore::RegisterIfNewRecord;
    bool PlayerExists(std::string_view id) override { return Up().PlayerExists(id); }
    // Overriding one overload hides the base's others of the same name, which is why the
    // using-declaration above brings them back.
    Registration RegisterIfNewRecord(std::string_view id, std::string_view c, int s,
                                     const RoundCheck& check) override {
        return Up().RegisterIfNewRecord(id, c, s, check);
    }
    std::vector<RankingRow> OwnHiddenRows(std::string_view id) override {
        return Up().OwnHiddenRows(id);
    }
    std::vector<RankingRow> FlaggedRows() override { return Up().FlaggedRows(); }
    bool Approve(std::string_view id, std::string_view c) override { return Up().Approve(id, c); }
    bool Remove(std::string_view id, std::string_view c) override { return Up().Remove(id, c); }
    std::optional<std::string>
    FindPlayer(const std::function<bool(const std::string&)>& visit) override {
        return Up().FindPlayer(visit);
    }
    std::optional<std::string> RoundRecord(std::string_view p, std::string_view c) override {
        return Up().RoundRecord(p, c);
    }
    void ForgetRoundsBefore(std::int64_t issuedMs) override { Up().ForgetRoundsBefore(issuedMs); }
    std::optional<PlayerRecord> Rename(std::string_view id, std::string_view n) override {
        return Up().Rename(id, n);
    }
    RankingSnapshot Ranking() override { return Up().Ranking(); }
    // Never current while down, so that the ranking asks the database.
    std::uint64_t ChangeStamp() override { return down_ ? ++downStamp_ : Up().ChangeStamp(); }
    // Reports no known stamp while down and does not throw, unlike the calls that go through Up().
    std::optional<std::uint64_t> KnownStamp() override {
        return down_ ? std::nullopt : real_->KnownStamp();
    }
    std::vector<ScoreCount> Distribution(const Board& b) override { return Up().Distribution(b); }
    std::vector<RankingRow> Page(const Board& b, int atMost, std::uint64_t skip,
                                 std::size_t limit) override {
        return Up().Page(b, atMost, skip, limit);
    }
    std::optional<Standing> Around(const Board& b, std::string_view id, std::size_t each) override {
        return Up().Around(b, id, each);
    }
    std::uint64_t WriteStamp() override { return Up().WriteStamp(); }
    void Ping() override { Up().Ping(); }
    // Goes straight to the real store, so the description is still available while the database is
    // down.
    std::string Describe() const override { return real_->Describe(); }

private:
    // The gate for the forwarded calls: while down it throws before the real store is touched, so
    // a failed call leaves no change behind. The text imitates a driver's message with a URL in
    // it, which a test then looks for in the log and not in the answers.
    RankingStore& Up() {
        if (down_) {
            throw StoreError("postgresql: cannot connect to postgresql://u:***@db/x: refused");
        }
        return *real_;
    }
    std::unique_ptr<RankingStore> real_;
    // Atomic because the test switches it while the server may be reading it on another thread.
    std::atomic<bool> down_{false};
    // Raised at each ask while down, starting with 1073741825, so two asks never give the same
    // stamp.
    std::atomic<std::uint64_t> downStamp_{1u << 30};
};

// Runs a server over a store that a test can take down and bring back while the server keeps
// running.
class Operations : public ::testing::Test {
protected:
    void SetUp() override {
        store_ = std::make_unique<FailableStore>(place_.Open());
        RankingServer::Config config = TestServer::Defaults();
        // Read once here, so a derived fixture has to set rate_ before it calls this SetUp.
        config.rate = rate_;
        server_ = std::make_unique<TestServer>(*store_, config);
    }
    // The value of one line of /metrics, or -1.
    double Metric(const std::string& name) const {
        const std::string text = server_->GetPath(RankingServer::kMetricsPath).body;
        // The newline before and the space after make the whole name match, so a longer name or a
        // "# TYPE" line is not taken for it. A sample with labels is found only when the labels
        // are part of the name asked for.
        const auto at = text.find("\n" + name + " ");
        // Skips the newline, the name and the space, hence the 2. The number ends at the next
        // newline, where stod stops.
        return at == std::string::npos ? -1 : std::stod(text.substr(at + name.size() + 2));
    }

    double rate_ = 0;
    StorePlace place_{StoreKind::Sqlite};
    std::unique_ptr<FailableStore> store_;
    std::unique_ptr<TestServer> server_;
};

TEST_F(Operations, HealthSaysTheProcessIsUpAndReadinessThatTheDatabaseAnswers) {
    const Reply health = server_->GetPath(RankingServer::kHealthPath);
    EXPECT_EQ(health.status, 200);
    EXPECT_EQ(health.body, "ok\n");
    EXPECT_EQ(server_->GetPath(RankingServer::kReadyPath).status, 200);
    // From here the two checks must part: the process is still healthy, but not ready. Readiness
    // has to return without a restart once the database is back.
    store_->SetDown(true);
    EXPECT_EQ(server_->GetPath(RankingServer::kHealthPath).status, 200);
    const Reply ready = server_->GetPath(RankingServer::kReadyPath);
    EXPECT_EQ(ready.status, 503);
    EXPECT_EQ(ready.body, "database unavailable\n");
    store_->SetDown(false);
    EXPECT_EQ(server_->GetPath(RankingServer::kReadyPath).status, 200);
    // Outside the token's path: nothing there is opened to other origins.
    EXPECT_EQ(health.Header("Access-Control-Allow-Origin"), "");
    EXPECT_EQ(server_->PostPath(RankingServer::kHealthPath, "x=1",
                                "application/x-www-form-urlencoded")
                  .status,
              405);
}

TEST_F(Operations, AFailingDatabaseIsAnswered503SayingOnlyThatWithCors) {
    // The player has to be created while the database is up, as the forms below need a valid id.
    const std::string id = server_->NewPlayer();
    // Has the ranking built once before the failure, so the 503 below shows that an earlier
    // ranking is not served in place of an error.
    server_->Ranking();
    store_->SetDown(true);
    const struct {
        std::string endpoint;
        std::string form;
    } cases[] = {
        {"home/ranking.json", ""},
        {"home/create_player_id.json", ""},
        {"home/regist_if_new_record.json", "id=" + id + "&chainAndN=5-3&score=1"},
        {"home/update_player_name.json", "id=" + id + "&name=a"},
    };
    for (const auto& c : cases) {
        // An empty form marks an endpoint that is asked with GET; the others are posted.
        const Reply r = c.form.empty() ? server_->Get(c.endpoint) : server_->Post(c.endpoint, c.form);
        EXPECT_EQ(r.status, 503) << c.endpoint;
        // No URL, user or driver's message reaches the client.
        EXPECT_EQ(r.body, "database unavailable\n") << c.endpoint;
        // Without this header a page from another origin could not read the status and would see
        // only a failed request.
        EXPECT_EQ(r.Header("Access-Control-Allow-Origin"), "*") << c.endpoint;
    }
    // The log keeps the cause for the operator.
    EXPECT_NE(server_->LogText().find("database unavailable: postgresql: cannot connect"),
              std::string::npos);
    // One error for each of the four requests above. The store is still down here, so this also
    // shows that /metrics answers without the database.
    EXPECT_EQ(Metric("tileback_ranking_database_errors_total"), 4);
    store_->SetDown(false);
    EXPECT_EQ(server_->Get("home/ranking.json").status, 200);
}

TEST_F(Operations, MetricsCountRequestsByEndpointAndStatusInPrometheusText) {
    server_->Get("home/ranking.json");
    server_->Get("home/ranking.json");
    server_->Get("home/create_player_id.json");
    server_->Get("home/regist_if_new_record.json"); // 405
    // An unknown path is counted under the endpoint "other" and not under its own name, so stray
    // requests do not add new label values.
    server_->GetPath("/nowhere");
    // The counts expected below are those of the five requests before this one: 2 + 1 + 1 + 1 = 5.
    // The request for the metrics is not in its own answer, and another request placed above would
    // change the totals.
    const Reply metrics = server_->GetPath(RankingServer::kMetricsPath);
    ASSERT_EQ(metrics.status, 200);
    EXPECT_EQ(metrics.Header("Content-Type"), "text/plain; version=0.0.4; charset=utf-8");
    const std::string& text = metrics.body;
    for (const std::string line : {
             R"(tileback_ranking_requests_total{endpoint="home/ranking.json",status="200"} 2)",
             R"(tileback_ranking_requests_total{endpoint="home/create_player_id.json",status="200"} 1)",
             R"(tileback_ranking_requests_total{endpoint="home/regist_if_new_record.json",status="405"} 1)",
             R"(tileback_ranking_requests_total{endpoint="other",status="404"} 1)",
             R"(tileback_ranking_request_duration_seconds_bucket{le="+Inf"} 5)",
             "tileback_ranking_request_duration_seconds_count 5",
             "tileback_ranking_rate_limited_total 0",
             "tileback_ranking_cache_rebuilds_total 1",
             "# TYPE tileback_ranking_request_duration_seconds histogram",
         }) {
        // The newlines on both sides make this a match of a whole line, so a count of 5 is not
        // satisfied by 50.
        EXPECT_NE(text.find("\n" + line + "\n"), std::string::npos) << line << "\n" << text;
    }
    // Each line is a comment or "name{labels} value"; buckets only grow.
    const std::regex sample(R"(^(#.*|[a-z_]+(\{[a-z]+="[^"]*"(,[a-z]+="[^"]*")*\})? [0-9.e+-]+)$)");
    std::istringstream lines(text);
    std::string line;
    // Histogram buckets are cumulative: each counts the requests up to its bound, so a value below
    // the one before it would be an error. One running value is enough, as the histogram has no
    // labels besides the bound.
    double previous = 0;
    while (std::getline(lines, line)) {
        EXPECT_TRUE(std::regex_match(line, sample)) << line;
        if (line.rfind("tileback_ranking_request_duration_seconds_bucket", 0) == 0) {
            const double value = std::stod(line.substr(line.rfind(' ') + 1));
            EXPECT_GE(value, previous) << line;
            previous = value;
        }
    }
}

class OperationsRateLimited : public Operations {
protected:
    void SetUp() override {
        // Must come before the base SetUp, which copies the rate into the server's configuration.
        rate_ = 1; // bursts of 2
        Operations::SetUp();
    }
};

TEST_F(OperationsRateLimited, A429ToTheRightTokenCarriesCorsAndIsCounted) {
    server_->Get("home/ranking.json");
    server_->Get("home/ranking.json");
    // The first two requests use up the burst of 2, so the third, sent at once, is refused.
    const Reply limited = server_->Get("home/ranking.json");
    ASSERT_EQ(limited.status, 429);
    // A page sees the refusal and its Retry-After, not a bare network failure.
    EXPECT_EQ(limited.Header("Access-Control-Allow-Origin"), "*");
    EXPECT_FALSE(limited.Header("Retry-After").empty());
    // A wrong token over the rate is also refused with 429, but without the CORS header, which
    // only the right token's path gets.
    const Reply wrong = server_->GetPath("/ranking____" + std::string(100, 'x') + "/home/ranking.json");
    EXPECT_EQ(wrong.status, 429);
    EXPECT_EQ(wrong.Header("Access-Control-Allow-Origin"), "");
    // Health and metrics stay reachable to a prober over the rate.
    EXPECT_EQ(server_->GetPath(RankingServer::kHealthPath).status, 200);
    // Counts the two refusals above, one with the right token and one with the wrong. The health
    // and metrics requests add nothing.
    EXPECT_EQ(Metric("tileback_ranking_rate_limited_total"), 2);
}

} // namespace
} // namespace tileback::server::test
