// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Disposable.h"
#include "platform/scene/SingletonGameObject.h"
#include "records/API.h"
#include "records/HistoryRound.h"

#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <optional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

namespace tileback {

// The series of attempts to register finished games with the online ranking.
// A series starts when a result screen loads and outlives it: one attempt,
// then after each failure another 3 s later, without limit, until one
// succeeds; each game has its own series. The score and its chain-and-N text
// are fixed when the series starts, so a score kept offline while the player
// picks other settings still reaches the ranking under the settings it was
// played with.
//
// While no player id is stored, an attempt first asks the server for one and
// stores it as the local player info (as the ranking scene would), then
// registers: so the score still reaches the ranking when it can, and a
// device that never opened the ranking scene gets its identity all the same.
//
// Each registration is kept in the pending file (PendingWork) from its start
// until the server takes it (any answer to the registration) or refuses it
// for good (a 4xx answer other than 404, 408 or 429), so a game closed
// before then sends it at its next start: Resume() starts those series, one
// after another in the order they were made, with the settings and score
// they were made with, and then the rename the ranking panel could not
// confirm, retried the same way.
//
// Lives on an object that survives scene loads, found or made on first use.
class ScoreRegistrations : public platform::SingletonGameObject<ScoreRegistrations> {
public:
    static constexpr const char* kTypeName = "ScoreRegistrations";
    // The wait after a failed attempt.
    static constexpr double kRetryDelay = 3.0;

    void Awake() override;

    // What a series that the server refused for good tells its starter.
    using Refused = std::function<void(int status)>;

    // Starts a new series for `score` (decimal text) under `chainAndN` ("5-3").
    // Returns at once; the first attempt is sent now. When the ranking takes
    // it, `round` (the history's round of that score, if any) is marked
    // registered in the history. When the server refuses it for good (an
    // unknown player id, a round it will not take: nothing a retry changes),
    // the series ends with a "refused" trace event and `refused` is called
    // with the status, unless it is empty. With `played`, the registration
    // carries the round the server handed out, with its record (a series
    // restored at the next start does not: that one registers unverified).
    static void Start(platform::Engine& engine, std::string chainAndN, std::string score,
                      std::optional<HistoryRound> round = std::nullopt, Refused refused = {},
                      std::optional<API::PlayedRound> played = std::nullopt);

    // Starts the series the pending file holds, in order, then its rename.
    // The game calls it once, when its first scene has loaded.
    static void Resume(platform::Engine& engine);

    // Whether a failure `error` is the server refusing for good, so that
    // trying again would change nothing.
    static bool RefusedForGood(const std::exception_ptr& error);

    // The series still under way (an attempt in flight, or a wait before the next).
    std::size_t Pending() const { return series_.size(); }

private:
    struct Series {
        std::string chainAndN;
        std::string score;
        // The registration's key in the pending file.
        std::string key;
        // The name a restored rename sends; a rename has no score.
        std::optional<std::string> rename;
        // Whether it was restored at the start: those run one at a time.
        bool restored = false;
        std::optional<HistoryRound> round;
        Refused refused;
        std::optional<API::PlayedRound> played;
        platform::Disposable attempt;
        platform::Disposable retry;
        int attempts = 0;
    };

    void Attempt(std::uint64_t id);
    void Register(std::uint64_t id);
    void Failed(std::uint64_t id, const std::exception_ptr& error);
    // Ends a series for good, then starts the next restored one.
    void Finish(std::uint64_t id);
    std::uint64_t Add(std::unique_ptr<Series> series);

    std::unordered_map<std::uint64_t, std::unique_ptr<Series>> series_;
    // The restored series not yet started, in order.
    std::deque<std::uint64_t> waiting_;
    std::uint64_t nextId_ = 0;
};

} // namespace tileback
