#pragma once

#include "platform/core/FrameClock.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <string>
#include <string_view>

namespace platform {

// Game events as JSON Lines, one object a line in the order things happen,
// each with "t" (game time), "frame" and "type". Off unless a file is opened;
// callers ask Enabled() before building a costly event.
class Trace {
public:
    explicit Trace(const FrameClock& clock) : clock_(clock) {}

    // Starts writing to `path`; false if the file cannot be opened.
    bool Open(const std::string& path);
    bool Enabled() const { return out_.is_open(); }
    // Writes one event of `type` with the given extra fields.
    void Write(std::string_view type, nlohmann::json fields = nlohmann::json::object());

private:
    const FrameClock& clock_;
    std::ofstream out_;
};

} // namespace platform
