// SPDX-License-Identifier: MIT
#include "server/Review.h"

#include "protocol/PlayerName.h"
#include "server/RankingService.h"

#include <optional>

namespace tileback::server {

namespace {

// The player `who` names: their id, or the handle of one.
std::optional<std::string> PlayerOf(const std::string& who, RankingStore& store,
                                    const PlayerHandles& handles) {
    // A word shaped like an id but belonging to no player is still tried as a handle below.
    // Handles are not looked up directly: each id the search offers has its handle worked out and
    // compared.
    if (RankingService::IsPlayerId(who) && store.PlayerExists(who)) {
        return who;
    }
    return store.FindPlayer([&](const std::string& id) { return handles.Of(id) == who; });
}

} // namespace

int Review(const std::vector<std::string>& words, RankingStore& store,
           const PlayerHandles& handles, std::ostream& out, std::ostream& err) {
    if (words.empty()) {
        // Rows are printed in the order the store answers them. The name comes last on the line,
        // so the fields before it keep their places whatever it contains.
        const std::vector<RankingRow> rows = store.FlaggedRows();
        for (const RankingRow& row : rows) {
            out << handles.Of(row.id) << ' ' << row.chainAndN << ' ' << row.score << ' '
                << (row.verified ? "verified" : "unverified") << ' ' << row.name << '\n';
        }
        if (rows.empty()) {
            out << "review: no flagged rows\n";
        }
        return 0;
    }
    const std::string& action = words[0];
    const bool onRow = action == "approve" || action == "remove";
    // The count includes the action itself: "approve" needs 3 words and "rename" 2. Checking it
    // here, before the store is touched, is what makes the uses of words[1] and words[2] below
    // valid.
    if (!(onRow && words.size() == 3) && !(action == "rename" && words.size() == 2)) {
        err << "review: expected nothing, approve HANDLE CHAIN-N, remove HANDLE CHAIN-N or "
               "rename HANDLE\n";
        return 2;
    }
    const std::optional<std::string> id = PlayerOf(words[1], store, handles);
    if (!id) {
        err << "review: no player has the handle " << words[1] << '\n';
        return 1;
    }
    if (action == "rename") {
        // Only the name changes; the player's rows are not touched by this command.
        const std::string name(protocol::PlayerName::kDefault);
        store.Rename(*id, name);
        out << "review: " << words[1] << " renamed to " << name << '\n';
        return 0;
    }
    const std::string& chainAndN = words[2];
    if (action == "approve") {
        // A false answer is reported as no flagged row, with status 1, so approving the same row
        // twice is an error the second time.
        if (!store.Approve(*id, chainAndN)) {
            err << "review: " << words[1] << " has no flagged row for " << chainAndN << '\n';
            return 1;
        }
        out << "review: approved " << words[1] << ' ' << chainAndN
            << "; the ranking shows it now\n";
        return 0;
    }
    if (!store.Remove(*id, chainAndN)) {
        err << "review: " << words[1] << " has no row for " << chainAndN << '\n';
        return 1;
    }
    out << "review: removed " << words[1] << ' ' << chainAndN << '\n';
    return 0;
}

} // namespace tileback::server
