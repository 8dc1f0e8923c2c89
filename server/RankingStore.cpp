// SPDX-License-Identifier: MIT
#include "server/RankingStore.h"

#include "server/PostgresStore.h"
#include "server/SqliteStore.h"

namespace tileback::server {

std::unique_ptr<RankingStore> RankingStore::Open(const std::string& db, std::size_t connections) {
    if (db.rfind("postgresql://", 0) == 0 || db.rfind("postgres://", 0) == 0) {
        return std::make_unique<PostgresStore>(db, connections);
    }
    return std::make_unique<SqliteStore>(db);
}

} // namespace tileback::server
