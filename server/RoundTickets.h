// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tileback::server {

// The round ids the server hands out: signed, not stored. An id holds when
// the round was handed out and its seed, and an HMAC-SHA-256 under the
// server's round key of those and the player's id, so only this server can
// make one, and one made for a player is no use to another. Whether an id
// was used already is the store's business (it keeps the used ones until
// they expire). The form: 64 lower-case hex digits: issued (ms since 1970,
// 8 bytes), seed (8 bytes), the first 16 bytes of the MAC.
class RoundTickets {
public:
    static constexpr std::size_t kIdLength = 64;

    struct Round {
        std::uint64_t seed = 0;
        std::int64_t issuedMs = 0;
    };

    // `key`: the secret the MACs are made under (kept beside the token).
    explicit RoundTickets(std::string key) : key_(std::move(key)) {}

    // The id of a round with `seed` handed to `playerId` at `issuedMs`.
    std::string Issue(std::string_view playerId, std::uint64_t seed, std::int64_t issuedMs) const;
    // What `roundId` says, when it was made by this server for `playerId`;
    // nothing for an id of another form, key or player.
    std::optional<Round> Read(std::string_view roundId, std::string_view playerId) const;

private:
    std::string Mac(std::string_view playerId, std::string_view payload) const;

    std::string key_;
};

} // namespace tileback::server
