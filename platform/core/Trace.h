// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/FrameClock.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Game events as JSON Lines, one object a line in the order things happen,
// each with "t" (game time), "frame" and "type". Off unless a file is opened;
// callers ask Enabled() before building a costly event. Every line is
// flushed as it is written and every write is checked: the first failure
// (a full disk, a device that takes nothing) stops the trace and is kept in
// Failure() for the frame loop to report, since nothing throws from here.
class Trace {
public:
    explicit Trace(const FrameClock& clock) : clock_(clock) {}
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;
    ~Trace();

    // Starts writing to `path`; on failure returns why (and the trace stays off).
    std::optional<std::string> Open(const std::string& path);
    bool Enabled() const { return file_ != nullptr; }
    // Writes one event of `type` with the given extra fields.
    void Write(std::string_view type, nlohmann::json fields = nlohmann::json::object());
    // Closes the file, checking the close; returns the first failure of this
    // trace, if any. Later writes are dropped.
    std::optional<std::string> Close();
    // The first failure: "PATH: cannot be written: REASON"; nothing while all is well.
    const std::optional<std::string>& Failure() const { return failure_; }

private:
    void Fail(int error);

    const FrameClock& clock_;
    std::FILE* file_ = nullptr;
    std::string path_;
    std::optional<std::string> failure_;
};

} // namespace platform
