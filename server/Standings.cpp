// SPDX-License-Identifier: MIT
#include "server/Standings.h"

#include "platform/core/ParseInt.h"
#include "protocol/Bounds.h"
#include "protocol/Fields.h"
#include "server/FormFields.h"
#include "server/RankingJson.h"

#include <algorithm>
#include <ctime>

namespace tileback::server {

namespace {

using Clock = std::chrono::steady_clock;

// Answers three questions about a ranking board: a page of its rows, one player's place among the
// neighbouring rows, and the percentile of a score. Each handler checks its fields and refuses
// with a 400 before it reads rows. It then takes totals and ranks from DistributionOf, which
// shares one distribution between requests and may lag a little, while rows are read afresh from
// the store. The JSON is built as text in a fixed order: Opening, perhaps a rank, then Closing.
constexpr const char* kBadPeriod = "expected all or week";

// A distribution whose stamp has not moved is still made again after this
// long: a database server's sequence may count a write whose commit lands
// only after the distribution read the board.
constexpr auto kRecheck = std::chrono::seconds(60);

// The time is given in UTC, so 0 becomes 1970-01-01T00:00:00Z. gmtime_r fills the caller's own
// struct instead of one shared between threads.
std::string Iso8601(std::int64_t unixSeconds) {
    const std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof(text), "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
}

// Also writes the brace or comma before the key, so first is true for the opening key alone. The
// key is not escaped and must be a plain constant.
void Key(std::string& out, bool first, const char* key) {
    out += first ? "{\"" : ",\"";
    out += key;
    out += "\":";
}

// The opening of a standings answer, up to and including "total".
std::string Opening(const Board& board, std::string_view period, std::uint64_t total) {
    using Keys = protocol::StandingsKeys;
    std::string out;
    Key(out, true, Keys::kChainN);
    RankingJson::AppendString(out, board.chainAndN);
    Key(out, false, Keys::kPeriod);
    RankingJson::AppendString(out, period);
    if (board.weekStart != 0) {
        Key(out, false, Keys::kSince);
        RankingJson::AppendString(out, Iso8601(board.weekStart));
    }
    Key(out, false, Keys::kTotal);
    out += std::to_string(total);
    return out;
}

// Continues the object that Opening left unclosed, hence the leading comma, and adds the final
// brace. MyRank puts its rank between the two.
std::string Closing(std::uint64_t offset, const std::vector<RankingRow>& rows) {
    using Keys = protocol::StandingsKeys;
    std::string out;
    Key(out, false, Keys::kOffset);
    out += std::to_string(offset);
    Key(out, false, Keys::kRows);
    out += RankingJson::Ranking(rows);
    out.push_back('}');
    return out;
}

// A whole number of `field` within [min, max], or the refusal saying so.
std::optional<std::int64_t> Count(std::string_view text, const char* field, std::int64_t min,
                                  std::int64_t max, std::optional<Answer>& refusal) {
    const auto value = platform::ParseInt(text, {min, max});
    // refusal is filled exactly when the result is empty, so a caller may dereference it after
    // testing the value alone.
    if (!value) {
        refusal = Answer::Refused(400, std::string(field) + ": expected a whole number from " +
                                           std::to_string(min) + " to " + std::to_string(max));
    }
    return value;
}

} // namespace

// Swaps the ids in its own copy of the rows. Callers do this last, once nothing needs the real
// ids.
std::vector<RankingRow> Standings::Public(std::vector<RankingRow> rows) const {
    for (RankingRow& row : rows) {
        row.id = handles_.Of(row.id);
    }
    return rows;
}

std::optional<Board> Standings::BoardOf(std::string chainAndN, std::string_view period) {
    if (period == protocol::Periods::kAllTime) {
        return Board{std::move(chainAndN), 0};
    }
    if (period == protocol::Periods::kWeek) {
        return Board{std::move(chainAndN), RankingStore::WeekStart(store_.Now())};
    }
    return std::nullopt;
}

// Only finds or creates the slot; filling it is left to DistributionOf. keptMutex_ is thus held
// briefly, and a slow build for one board does not hold up requests for another.
std::shared_ptr<Standings::Kept> Standings::KeptFor(const Board& board) {
    std::lock_guard lock(keptMutex_);
    if (board.weekStart != 0) {
        // Only the week now is asked for: the weeks before go.
        std::erase_if(kept_, [&](const auto& entry) {
            return entry.first.second != 0 && entry.first.second != board.weekStart;
        });
    }
    auto& slot = kept_[{board.chainAndN, board.weekStart}];
    if (!slot) {
        slot = std::make_shared<Kept>();
    }
    return slot;
}

std::shared_ptr<const ScoreDistribution> Standings::DistributionOf(const Board& board) {
    const std::shared_ptr<Kept> held = KeptFor(board);
    Kept& kept = *held;
    // Read before the board is: a write after it moves the stamp past what is kept.
    const std::uint64_t stamp = store_.WriteStamp();
    // Decides whether the kept distribution may still serve, and gives null when a new one is
    // needed. It locks kept.state itself, so it must not be called with that mutex held.
    const auto current = [&]() -> std::shared_ptr<const ScoreDistribution> {
        std::lock_guard lock(kept.state);
        if (!kept.distribution) {
            return nullptr;
        }
        const auto age = Clock::now() - kept.madeAt;
        if (kept.stamp == stamp && (options_.staleFor.count() == 0 || age < kRecheck)) {
            return kept.distribution;
        }
        // The stamp has moved or the distribution is due for a recheck, yet it may serve on for a
        // while. With staleFor at 1 s, one made in 20 ms serves for 1 s, and one that took 300 ms
        // serves for 3 s.
        const auto servesFor = std::max<Clock::duration>(options_.staleFor, 10 * kept.took);
        if (options_.staleFor.count() > 0 && age < servesFor) {
            return kept.distribution;
        }
        return nullptr;
    };
    if (auto d = current()) {
        return d;
    }
    // Two mutexes split the work: making is held through the whole build so that one thread per
    // board queries the store, while state covers only the fields and lets others read the old
    // distribution meanwhile.
    std::unique_lock making(kept.making, std::try_to_lock);
    if (!making.owns_lock()) {
        // Another request is making it: the one kept serves meanwhile.
        {
            std::lock_guard lock(kept.state);
            if (kept.distribution && options_.staleFor.count() > 0) {
                return kept.distribution;
            }
        }
        // Nothing kept can serve, so this request waits for the build under way. Without the
        // second look afterwards, the waiting requests would each build again in turn.
        making.lock();
        if (auto d = current()) {
            return d;
        }
    }
    const auto start = Clock::now();
    // Runs without kept.state held. If the store throws, the kept distribution is left as it was
    // and making is released, so a later request can try again.
    auto made = std::make_shared<const ScoreDistribution>(store_.Distribution(board));
    ++builds_;
    std::lock_guard lock(kept.state);
    kept.distribution = made;
    kept.stamp = stamp;
    kept.madeAt = Clock::now();
    kept.took = kept.madeAt - start;
    return made;
}

Answer Standings::RankingOf(std::string_view query) {
    using Q = protocol::StandingQuery;
    std::string error;
    const auto fields = FormFields::Parse(query, Q::kPageOrder, error);
    if (!fields) {
        return Answer::Refused(400, error);
    }
    const auto settings = RankingService::ParseChainAndN(fields->Get(Q::kChainN));
    if (!settings) {
        return Answer::Refused(400, std::string(Q::kChainN) + ": " + RankingService::kBadSetting);
    }
    const std::string& period = fields->Get(Q::kPeriod);
    const auto board = BoardOf(settings->ChainAndN(), period);
    if (!board) {
        return Answer::Refused(400, std::string(Q::kPeriod) + ": " + kBadPeriod);
    }
    std::optional<Answer> refusal;
    const auto offset =
        Count(fields->Get(Q::kOffset), Q::kOffset, 0, protocol::Bounds::kMaxStandingRows, refusal);
    if (!offset) {
        return *refusal;
    }
    const auto limit = Count(fields->Get(Q::kLimit), Q::kLimit, 1,
                             static_cast<std::int64_t>(protocol::Bounds::kMaxPageRows), refusal);
    if (!limit) {
        return *refusal;
    }
    const auto distribution = DistributionOf(*board);
    std::vector<RankingRow> rows;
    const auto first = static_cast<std::uint64_t>(*offset);
    // The page starts inside the score group its first row belongs to, so
    // that no row ahead of the page is stepped over one by one.
    if (const auto group = distribution->At(first)) {
        // With offset 25 and a group that has 20 rows above it, the page starts at that group's
        // score and skips 5 rows. An offset past the last row finds no group, and the answer
        // carries empty rows with the offset and total.
        rows = store_.Page(*board, group->score, first - group->above,
                           static_cast<std::size_t>(*limit));
    }
    Answer a;
    a.body =
        Opening(*board, period, distribution->Total()) + Closing(first, Public(std::move(rows)));
    return a;
}

Answer Standings::MyRank(std::string_view form) {
    using Form = protocol::MyRankForm;
    std::string error;
    const auto fields = FormFields::Parse(form, Form::kOrder, error);
    if (!fields) {
        return Answer::Refused(400, error);
    }
    const std::string& id = fields->Get(Form::kId);
    if (!RankingService::IsPlayerId(id)) {
        return Answer::Refused(400, RankingService::kBadIdRefusal);
    }
    const auto settings = RankingService::ParseChainAndN(fields->Get(Form::kChainAndN));
    if (!settings) {
        return Answer::Refused(400,
                               std::string(Form::kChainAndN) + ": " + RankingService::kBadSetting);
    }
    const std::string& period = fields->Get(Form::kPeriod);
    const auto board = BoardOf(settings->ChainAndN(), period);
    if (!board) {
        return Answer::Refused(400, std::string(Form::kPeriod) + ": " + kBadPeriod);
    }
    const auto distribution = DistributionOf(*board);
    const auto standing = store_.Around(*board, id, protocol::Bounds::kNeighbourRows);
    if (!standing) {
        return Answer::Refused(404, "unknown player id");
    }
    // A known player who is not ranked on this board keeps rank 0 and offset 0 with no rows, while
    // total still comes from the distribution.
    std::uint64_t rank = 0;
    std::uint64_t offset = 0;
    std::uint64_t total = distribution->Total();
    std::vector<RankingRow> rows;
    if (standing->ranked) {
        // A distribution kept a moment longer than the rows were written may
        // count a few rows less; the rows read now are never denied.
        rank = std::max<std::uint64_t>(distribution->Above(standing->own.score) +
                                           standing->tiesAhead + 1,
                                       standing->above.size() + 1);
        total = std::max<std::uint64_t>(total, rank + standing->below.size());
        // Ten rows above the score and 2 ties ahead give rank 13; with 3 rows in above, the window
        // starts at 13 - 1 - 3 = 9. The unsigned subtraction cannot wrap, as rank is at least
        // above.size() + 1: a lagging count of 0 with those 3 rows gives rank 4 and offset 0.
        offset = rank - 1 - standing->above.size();
        rows = standing->above;
        rows.push_back(standing->own);
        rows.insert(rows.end(), standing->below.begin(), standing->below.end());
    }
    std::string body = Opening(*board, period, total);
    Key(body, false, protocol::StandingsKeys::kRank);
    body += std::to_string(rank);
    Answer a;
    a.body = body + Closing(offset, Public(std::move(rows)));
    return a;
}

Answer Standings::Percentile(std::string_view query) {
    using Q = protocol::StandingQuery;
    std::string error;
    const auto fields = FormFields::Parse(query, Q::kPercentileOrder, error);
    if (!fields) {
        return Answer::Refused(400, error);
    }
    const auto settings = RankingService::ParseChainAndN(fields->Get(Q::kChainN));
    if (!settings) {
        return Answer::Refused(400, std::string(Q::kChainN) + ": " + RankingService::kBadSetting);
    }
    const auto score = RankingService::ParseScore(fields->Get(Q::kScore), *settings, error);
    if (!score) {
        return Answer::Refused(400, error);
    }
    const auto distribution = DistributionOf(Board{settings->ChainAndN(), 0});
    const std::uint64_t below = distribution->Below(*score);
    const std::uint64_t total = distribution->Total();
    using Keys = protocol::PercentileKeys;
    std::string out;
    Key(out, true, Keys::kChainN);
    RankingJson::AppendString(out, settings->ChainAndN());
    Key(out, false, Keys::kScore);
    RankingJson::AppendString(out, std::to_string(*score));
    Key(out, false, Keys::kBelow);
    out += std::to_string(below);
    Key(out, false, Keys::kTotal);
    out += std::to_string(total);
    Key(out, false, Keys::kPercentile);
    // Rounded down to a whole number: 2 of 3 below gives 66. An empty board answers 0, which also
    // avoids dividing by zero.
    out += std::to_string(total == 0 ? 0 : below * 100 / total);
    out.push_back('}');
    Answer a;
    a.body = std::move(out);
    return a;
}

} // namespace tileback::server
