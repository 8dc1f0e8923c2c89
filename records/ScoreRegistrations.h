#pragma once

#include "platform/core/Disposable.h"
#include "platform/scene/SingletonGameObject.h"

#include <cstdint>
#include <memory>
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
// Lives on an object that survives scene loads, found or made on first use.
class ScoreRegistrations : public platform::SingletonGameObject<ScoreRegistrations> {
public:
    static constexpr const char* kTypeName = "ScoreRegistrations";
    // The wait after a failed attempt.
    static constexpr double kRetryDelay = 3.0;

    void Awake() override;

    // Starts a new series for `score` (decimal text) under `chainAndN` ("5-3").
    // Returns at once; the first attempt is sent now.
    static void Start(platform::Engine& engine, std::string chainAndN, std::string score);

    // The series still under way (an attempt in flight, or a wait before the next).
    std::size_t Pending() const { return series_.size(); }

private:
    struct Series {
        std::string chainAndN;
        std::string score;
        platform::Disposable attempt;
        platform::Disposable retry;
        int attempts = 0;
    };

    void Attempt(std::uint64_t id);
    void Register(std::uint64_t id);
    void Failed(std::uint64_t id);

    std::unordered_map<std::uint64_t, std::unique_ptr<Series>> series_;
    std::uint64_t nextId_ = 0;
};

} // namespace tileback
