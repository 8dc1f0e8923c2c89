// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

// The text that names a game's settings on the wire and in the ranking: the
// chain length, "-", the back number ("5-3"). What numbers are allowed is the
// rules' business; this is only the form.
namespace tileback::protocol {

struct ChainAndN {
    // Joins the two parts as they are: Join("5", "3") is "5-3", and a part
    // that is empty contributes nothing ("-3").
    static std::string Join(std::string_view chain, std::string_view backNum);
    // Splits at the first "-": the text before and after it, or nothing when
    // there is no "-".
    static std::optional<std::pair<std::string_view, std::string_view>> Split(std::string_view text);
};

} // namespace tileback::protocol
