// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace tileback::server {

// The public handle of each player: the first 32 hexadecimal digits (lower
// case) of the HMAC-SHA256 of the player id under the server's handle key.
// A handle is stable for a player and tells nobody the id, so the ranking
// can show it in the place of the id; the server stores none, as it can
// always work one out again. A handle has an id's form but names no player:
// renaming or registering with one is refused as an unknown id. Safe to use
// from many threads at once.
class PlayerHandles {
public:
    explicit PlayerHandles(std::string key) : key_(std::move(key)) {}

    std::string Of(std::string_view id) const;

private:
    std::string key_;
};

} // namespace tileback::server
