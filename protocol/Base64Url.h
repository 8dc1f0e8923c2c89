// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tileback::protocol {

// Base64 with the URL's alphabet ("-" and "_" for "+" and "/") and no
// padding (RFC 4648, section 5): how a round's record travels in a form
// field and a JSON string, neither of which then escapes a byte of it.
struct Base64Url {
    static std::string Encode(std::string_view bytes);
    // Nothing for a text with another character, a padding "=", or a
    // length no encoding has (1 more than a multiple of 4).
    static std::optional<std::string> Decode(std::string_view text);
};

} // namespace tileback::protocol
