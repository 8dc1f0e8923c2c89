// SPDX-License-Identifier: MIT
#include "platform/net/Redact.h"

namespace platform::net {

namespace {

constexpr std::string_view kMarker = "____";

bool EndsSecret(char c) {
    return c == '/' || c == '?' || c == '#' || c == '"' || c == '\'' || c == ' ' || c == '\t' ||
           c == '\r' || c == '\n';
}

// Replaces the password of every "scheme://user:password@host".
std::string RedactPasswords(std::string text) {
    std::size_t from = 0;
    while ((from = text.find("://", from)) != std::string::npos) {
        const std::size_t authority = from + 3;
        std::size_t end = authority;
        while (end < text.size() && !EndsSecret(text[end])) {
            ++end;
        }
        const std::size_t at = text.rfind('@', end == 0 ? 0 : end - 1);
        if (at != std::string::npos && at >= authority && at < end) {
            const std::size_t colon = text.find(':', authority);
            if (colon != std::string::npos && colon < at) {
                text.replace(colon + 1, at - colon - 1, kRedacted);
            }
        }
        from = authority;
    }
    return text;
}

// The access token of `url` (what follows "____" in its path), empty if none.
std::string_view TokenOf(std::string_view url) {
    const std::size_t marker = url.find(kMarker);
    if (marker == std::string_view::npos) {
        return {};
    }
    const std::size_t start = url.find_first_not_of('_', marker);
    if (start == std::string_view::npos) {
        return {};
    }
    const std::size_t end = url.find_first_of("/?#", start);
    return url.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

} // namespace

std::string RedactUrl(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t marker = text.find(kMarker, i);
        if (marker == std::string_view::npos) {
            out.append(text.substr(i));
            break;
        }
        // A longer run of underscores belongs to the name before the token.
        std::size_t start = marker + kMarker.size();
        while (start < text.size() && text[start] == '_') {
            ++start;
        }
        std::size_t end = start;
        while (end < text.size() && !EndsSecret(text[end])) {
            ++end;
        }
        out.append(text.substr(i, start - i));
        if (end > start) {
            out.append(kRedacted);
        }
        i = end;
    }
    return RedactPasswords(std::move(out));
}

std::string RedactFor(std::string_view message, std::string_view url) {
    std::string text = RedactUrl(message);
    const std::string_view token = TokenOf(url);
    // A short token would match ordinary words; a real one has 100 characters.
    if (token.size() >= 4) {
        for (std::size_t at; (at = text.find(token)) != std::string::npos;) {
            text.replace(at, token.size(), kRedacted);
        }
    }
    return text;
}

} // namespace platform::net
