// SPDX-License-Identifier: MIT
#pragma once

#include "server/RankingStore.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct pg_conn;

namespace tileback::server {

// The ranking in a PostgreSQL database (libpq), for deployments whose players
// outgrow one machine: several server processes behind a load balancer share
// it, and it is the only state they share. Each operation is one statement
// on a pooled connection; concurrent registrations for the same row are
// settled by the database's row lock (INSERT ... ON CONFLICT DO UPDATE ...
// WHERE the new score is higher). Registrations that find every connection
// busy (or a few batches of them running) wait together: the next
// connection free takes all of them (up to a batch) in one transaction,
// sent in one go (libpq's pipeline mode), so that a burst of them shares a
// commit instead of queueing for one commit each; each is answered once
// that commit is done. A write that can change the rows shown
// sends NOTIFY; a listening connection turns those into the change stamp,
// so a process's cached ranking follows the writes of all the others within
// moments, and its own at once. While that connection is down the stamp
// changes on every read: no caching, but never a stale ranking.
class PostgresStore : public RankingStore {
public:
    // Connects to `url`, makes the tables if missing or brings older ones up
    // to this version (one process at a time, under an advisory lock; tables
    // of a newer version are an error) and starts listening. At most `connections`
    // connections serve requests at once. Throws StoreError.
    PostgresStore(std::string url, std::size_t connections, std::string password = "",
                  Unverified unverified = Unverified::Hide);
    ~PostgresStore() override;

    bool AddPlayer(const PlayerRecord& player) override;
    bool PlayerExists(std::string_view id) override;
    using RankingStore::RegisterIfNewRecord;
    Registration RegisterIfNewRecord(std::string_view id, std::string_view chainAndN, int score,
                                     const RoundCheck& check) override;
    std::optional<std::string> RoundRecord(std::string_view publicId,
                                           std::string_view chainAndN) override;
    void ForgetRoundsBefore(std::int64_t issuedMs) override;
    std::optional<PlayerRecord> Rename(std::string_view id, std::string_view name) override;
    RankingSnapshot Ranking() override;
    std::vector<RankingRow> OwnHiddenRows(std::string_view id) override;
    std::vector<RankingRow> FlaggedRows() override;
    bool Approve(std::string_view id, std::string_view chainAndN) override;
    bool Remove(std::string_view id, std::string_view chainAndN) override;
    std::optional<std::string>
    FindPlayer(const std::function<bool(const std::string&)>& visit) override;
    std::uint64_t ChangeStamp() override;
    std::optional<std::uint64_t> KnownStamp() override;
    std::vector<ScoreCount> Distribution(const Board& board) override;
    std::vector<RankingRow> Page(const Board& board, int atMost, std::uint64_t skip,
                                 std::size_t limit) override;
    std::optional<Standing> Around(const Board& board, std::string_view id,
                                   std::size_t each) override;
    std::uint64_t WriteStamp() override;
    void Ping() override;
    std::string Describe() const override;

    // `url` without its password, for messages.
    static std::string Redacted(const std::string& url);
    // Whether the change listener is connected now.
    bool Listening() const { return listening_.load(); }
    // How many registrations are waiting for a connection now.
    std::size_t WaitingRegistrations();

private:
    class Lease;
    struct Pending;
    Lease Acquire();
    pg_conn* Connect() const;
    void MakeTables(pg_conn* c) const;
    void Prepare(pg_conn* c) const;
    static void PrepareBoards(pg_conn* c, const std::string& visible);
    // A review's change: runs `sql` with `params`, tells every process when
    // a row changed, and answers whether one did.
    bool ReviewChange(const char* sql, std::string_view id, std::string_view chainAndN);
    void Listen();
    // Runs the registrations of `batch` (sorted in place) on `c`, setting each
    // one's answer or error; throws StoreError when none of them is known
    // to be kept.
    void RunBatch(pg_conn* c, std::vector<Pending*>& batch);

    std::string url_;
    std::string password_;
    std::size_t maxConnections_;
    // Waiting requests are served first come, first served: a connection
    // given back goes straight to the longest waiter.
    // Registrations wait in a queue of their own beside the other waiters,
    // and the tickets say who came first.
    struct Waiter {
        std::condition_variable wake;
        pg_conn* conn = nullptr;
        bool mayOpen = false;
        std::uint64_t ticket = 0;
    };
    // `endsBatch`: it comes from a batch of registrations, which is over.
    void GiveBack(pg_conn* c, bool broken, bool endsBatch = false);

    std::mutex poolMutex_;
    std::condition_variable listenerStarted_;
    std::vector<pg_conn*> idle_;
    std::deque<Waiter*> waiters_;
    std::deque<Pending*> registrations_;
    std::uint64_t tickets_ = 0;
    // Batches of registrations running now. A few at a time: fewer, larger
    // transactions commit more registrations a second than one a
    // connection, which contend in the database; the other connections
    // stay free for reads.
    static constexpr std::size_t kBatchesAtOnce = 4;
    std::size_t batches_ = 0;
    std::size_t open_ = 0;

    std::atomic<std::uint64_t> generation_{1};
    std::atomic<bool> listening_{false};
    bool firstListen_ = false;
    int stopFd_ = -1;
    std::thread listener_;
};

} // namespace tileback::server
