// SPDX-License-Identifier: MIT
#pragma once

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

// JSON text that cannot be read: the line it goes wrong on (1-based) and
// what is wrong there ("not valid JSON: ..." or "nested deeper than ..."),
// without the JSON library's prefixes.
struct JsonTextError : std::runtime_error {
    JsonTextError(int line_, const std::string& what) : std::runtime_error(what), line(line_) {}
    int line;
};

// Parses JSON text whose arrays and objects nest at most `maxDepth` deep.
// The depth is checked in a first pass over the bytes, before a tree is built,
// so no later recursion over the tree (copies, printing) can run deep; every
// fault (syntax, ill-formed UTF-8, a number too large for a double, too deep)
// throws JsonTextError with its line.
nlohmann::json ParseJsonText(std::string_view text, int maxDepth);

} // namespace platform
