// SPDX-License-Identifier: MIT
#pragma once

#include "server/RankingStore.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tileback::server {

// The ranking in one SQLite file, in WAL mode so that readers never wait for
// the writer; the embedded default, under the data directory. Reads borrow a
// connection of their own from a pool. Writes go to one writer thread, which
// takes whatever writes are waiting and carries them out one after another
// in one transaction (a group commit): SQLite has one writer at a time
// anyway, and many threads taking turns on a lock spend their time waking
// each other. Other processes on the same file wait for SQLite's lock.
// Checkpoints (copying the log back into the file) run on a thread of their
// own instead of inside a commit. A counter in the file, raised by every
// write that changes the ranking's rows, is the change stamp: this process
// knows its own raises at once and reads the file's at most once a
// millisecond, so caches in every process sharing the file see each other's
// writes within about a millisecond.
class SqliteStore : public RankingStore {
public:
    // Opens or makes the file (mode 0600, and its folder) and the tables, or
    // brings tables of an older version up to this one in one transaction;
    // then checks that no page of the file is damaged. Throws StoreError,
    // also for tables of a newer version or a damaged file.
    explicit SqliteStore(std::filesystem::path file, Unverified unverified = Unverified::Hide);
    ~SqliteStore() override;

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
    std::string Describe() const override { return file_.string(); }

    // Copies the database `from` to `to` (mode 0600) while servers may be
    // using it, through SQLite's online backup: a copy of one moment. `to`
    // is replaced only once the copy is whole. Throws StoreError.
    static void Backup(const std::filesystem::path& from, const std::filesystem::path& to);

    struct Connection;

private:
    class Lease;
    // A write: runs on the writer's connection inside the batch's
    // transaction, and answers the change stamp it raised (0 for none).
    using Write = std::function<std::uint64_t(Connection&)>;
    struct Queued {
        Write write;
        std::promise<void> done;
    };

    Lease Acquire();
    void CheckIntegrity();
    void Known(std::uint64_t version);
    // Queues `write` and waits until its batch is committed; throws its StoreError.
    void Submit(Write write);
    void Writes();
    void Checkpoints();

    std::filesystem::path file_;
    // The most reads at once; more wait their turn. Each reading connection
    // keeps a page cache of its own, so this bounds the memory they take
    // however many threads ask.
    static constexpr std::size_t kReaders = 64;
    std::mutex poolMutex_;
    std::condition_variable readerFree_;
    std::size_t leased_ = 0;
    std::vector<std::unique_ptr<Connection>> idle_;
    std::unique_ptr<Connection> writer_;
    std::mutex queueMutex_;
    std::condition_variable queueWake_;
    std::deque<Queued> queue_;
    bool writerClosing_ = false;
    std::thread writerThread_;

    std::atomic<std::uint64_t> known_{0};
    std::atomic<std::int64_t> lastRead_{0};
    // A caller of KnownStamp() was sent to read the stamp and has not yet.
    std::atomic<bool> stampWanted_{false};
    std::mutex readMutex_;

    std::mutex checkpointMutex_;
    std::condition_variable checkpointWake_;
    bool checkpointDue_ = false;
    bool closing_ = false;
    std::thread checkpointer_;
};

} // namespace tileback::server
