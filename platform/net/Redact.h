// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace platform::net {

// The text to print in place of a secret.
inline constexpr std::string_view kRedacted = "<token>";

// `text` (a URL, or a message that may contain one) with its secrets
// replaced: whatever follows four underscores up to the next "/", "?", "#",
// quote, white space or the end (the access token of a base URL's last path
// segment, "ranking____<token>"), and the password of a "user:password@"
// part. Anything that prints a URL prints it through this.
std::string RedactUrl(std::string_view text);

// `message` about a request to `url`, safe to print: redacted as RedactUrl
// does, and the access token of `url` gone also where it was copied without
// its marker (a transport's own words may quote the path in pieces).
std::string RedactFor(std::string_view message, std::string_view url);

} // namespace platform::net
