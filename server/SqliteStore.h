#pragma once

#include "server/RankingStore.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

namespace tileback::server {

// The ranking in one SQLite file, in WAL mode so that readers never wait for
// the writer; the embedded default, under the data directory. Each thread
// borrows a connection of its own from a pool. Writes of this process take
// turns on a mutex (SQLite has one writer at a time anyway, and its own wait
// for the lock backs off in whole milliseconds), other processes on the same
// file wait for SQLite's lock. A counter in the file, raised by every write
// that changes the ranking, is the change stamp, so caches in every process
// sharing the file see each other's writes.
class SqliteStore : public RankingStore {
public:
    // Opens or makes the file (and its folder) and the tables. Throws StoreError.
    explicit SqliteStore(std::filesystem::path file);
    ~SqliteStore() override;

    bool AddPlayer(const PlayerRecord& player) override;
    Registration RegisterIfNewRecord(std::string_view id, std::string_view chainAndN,
                                     int score) override;
    std::optional<PlayerRecord> Rename(std::string_view id, std::string_view name) override;
    RankingSnapshot Ranking(std::size_t limit) override;
    std::uint64_t ChangeStamp() override;
    std::string Describe() const override { return file_.string(); }

    struct Connection;

private:
    class Lease;
    Lease Acquire();

    std::filesystem::path file_;
    std::mutex poolMutex_;
    std::vector<std::unique_ptr<Connection>> idle_;
    std::mutex writeMutex_;
};

} // namespace tileback::server
