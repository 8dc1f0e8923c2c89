// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {
class Engine;
}

namespace tileback {

// The round the ranking server hands out for the game about to be played:
// asked for when the title's Start is pressed, so that its answer is there
// by the time a chain length and a back number are chosen and play is never
// kept waiting for it. The round that begins takes it; without one (offline,
// no player id yet, a slow or failed answer) the game plays a seed of its
// own, and that round registers unverified. Kept among the engine's services.
struct HandedRounds {
    struct Round {
        std::string roundId;
        std::uint64_t seed = 0;
    };

    // Asks for a round, dropping one asked for or answered before; first for
    // a player id when none is stored.
    static void Ask(platform::Engine& engine);
    // Whether a round has been answered and not yet taken.
    static bool Answered(platform::Engine& engine);
    // The round answered for the game beginning now, once; a request still
    // under way is dropped, so a late answer is never played.
    static std::optional<Round> Take(platform::Engine& engine);
};

} // namespace tileback
