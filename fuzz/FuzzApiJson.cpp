// SPDX-License-Identifier: MIT
// The ranking server's answers: any body parses as each answer's record or
// throws ApiJson::Error.
#include "FuzzSupport.h"

#include "records/ApiJson.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// Gives the same bytes to five parsers in turn. Each has its own try block, so a body that one
// parser refuses still reaches the next. Only ApiJson::Error is caught; an exception of another
// type leaves the function and ends the run as a crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tileback::fuzz::QuietStderr();
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    try {
        tileback::ApiJson::ParseCheckRecord(body);
    } catch (const tileback::ApiJson::Error&) {
    }
    try {
        tileback::ApiJson::ParsePlayerInfo(body);
    } catch (const tileback::ApiJson::Error&) {
    }
    try {
        tileback::ApiJson::ParseRanking(body);
    } catch (const tileback::ApiJson::Error&) {
    }
    try {
        tileback::ApiJson::ParseStandings(body);
    } catch (const tileback::ApiJson::Error&) {
    }
    try {
        tileback::ApiJson::ParsePercentile(body);
    } catch (const tileback::ApiJson::Error&) {
    }
    return 0;
}
