// SPDX-License-Identifier: MIT
#include "platform/core/JsonText.h"

#include "platform/core/JsonNesting.h"

#include <algorithm>

namespace platform {

namespace {

// The library's tree builder, keeping where a fault was found: its own
// message for a number too large names no position.
class PositionedDomParser : public nlohmann::detail::json_sax_dom_parser<nlohmann::json> {
public:
    explicit PositionedDomParser(nlohmann::json& result) : json_sax_dom_parser(result, false) {}

    template <class Exception>
    bool parse_error(std::size_t position, const std::string& /*lastToken*/,
                     const Exception& error) {
        failed = true;
        where = position;
        message = error.what();
        return false;
    }

    bool failed = false;
    std::size_t where = 0;
    std::string message;
};

int LineAt(std::string_view text, std::size_t position) {
    const std::size_t end = std::min(position, text.size());
    return 1 + static_cast<int>(
                   std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
}

// "[json.exception.parse_error.101] parse error at line 1, column 2: syntax
// error ..." becomes "syntax error ...": the caller names the line itself.
std::string Plain(std::string message) {
    if (message.rfind("[json.exception.", 0) == 0) {
        if (auto close = message.find("] "); close != std::string::npos) {
            message.erase(0, close + 2);
        }
    }
    if (message.rfind("parse error at line ", 0) == 0) {
        if (auto colon = message.find(": "); colon != std::string::npos) {
            message.erase(0, colon + 2);
        }
    }
    return message;
}

} // namespace

nlohmann::json ParseJsonText(std::string_view text, int maxDepth) {
    if (auto line = LineNestedDeeperThan(text, maxDepth)) {
        throw JsonTextError(*line, "nested deeper than " + std::to_string(maxDepth) +
                                       " levels of arrays and objects");
    }
    nlohmann::json result;
    PositionedDomParser sax(result);
    const bool ok = nlohmann::json::sax_parse(text, &sax);
    if (!ok || sax.failed) {
        throw JsonTextError(LineAt(text, sax.where),
                            "not valid JSON: " + (sax.failed ? Plain(sax.message) : "a fault"));
    }
    return result;
}

} // namespace platform
