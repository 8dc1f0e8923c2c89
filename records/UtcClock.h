#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace platform {
class Engine;
}

namespace tileback {

// Where the game learns the time of day, which it needs only for its
// history (when a round ended, what day it is for a streak), never for the
// simulation. The app layer puts one reading the system's clock among the
// engine's services; without one there is no time of day (tests choose
// their own).
class UtcClock {
public:
    using Source = std::function<std::int64_t()>;

    UtcClock() = default;
    explicit UtcClock(Source source) : source_(std::move(source)) {}

    // The engine's clock: the one set, else one without a time of day.
    static UtcClock& Of(platform::Engine& engine);

    // UTC seconds since 1970, or nothing without a source.
    std::optional<std::int64_t> Now() const {
        return source_ ? std::optional<std::int64_t>(source_()) : std::nullopt;
    }

private:
    Source source_;
};

} // namespace tileback
