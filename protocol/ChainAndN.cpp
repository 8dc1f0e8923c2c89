// SPDX-License-Identifier: MIT
#include "protocol/ChainAndN.h"

namespace tileback::protocol {

// Builds and takes apart the dash-separated settings text without checking either part.
std::string ChainAndN::Join(std::string_view chain, std::string_view backNum) {
    std::string text;
    text.reserve(chain.size() + 1 + backNum.size());
    text.append(chain);
    text.push_back('-');
    text.append(backNum);
    return text;
}

std::optional<std::pair<std::string_view, std::string_view>> ChainAndN::Split(std::string_view text) {
    const auto dash = text.find('-');
    if (dash == std::string_view::npos) {
        return std::nullopt;
    }
    // "5-3-1" gives "5" and "3-1". Both views point into the caller's text, which must outlive
    // them.
    return std::pair{text.substr(0, dash), text.substr(dash + 1)};
}

} // namespace tileback::protocol
