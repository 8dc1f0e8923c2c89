// SPDX-License-Identifier: MIT
#include "server/RankingStore.h"

#include "server/PostgresStore.h"
#include "server/SqliteStore.h"

namespace tileback::server {

// Picks the database backend for the ranking from the prefix of its name alone.
bool RankingStore::IsServerUrl(const std::string& db) {
    return db.rfind("postgresql://", 0) == 0 || db.rfind("postgres://", 0) == 0;
}

std::unique_ptr<RankingStore> RankingStore::Open(const std::string& db, std::size_t connections,
                                                 const std::string& password,
                                                 Unverified unverified) {
    if (IsServerUrl(db)) {
        return std::make_unique<PostgresStore>(db, connections, password, unverified);
    }
    // `connections` and `password` go unused for a file.
    return std::make_unique<SqliteStore>(db, unverified);
}

} // namespace tileback::server
