// SPDX-License-Identifier: MIT
#include "server/ClientAddress.h"

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace tileback::server {

namespace {

// Brings IP addresses into one spelling, finds the client behind listed proxies and derives a
// grouping key. Resolve passes the peer and the forwarded entries through Canonical, whose empty
// result marks text that is no address. It compares the results with `trusted` as strings, so that
// list must use Canonical's spelling.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) {
        s.remove_suffix(1);
    }
    return s;
}

} // namespace

std::string ClientAddress::Canonical(std::string_view text) {
    // INET6_ADDRSTRLEN includes the terminating null, so the longest text accepted is one shorter.
    if (text.empty() || text.size() >= INET6_ADDRSTRLEN) {
        return "";
    }
    const std::string input(text);
    std::array<unsigned char, 16> raw{};
    std::array<char, INET6_ADDRSTRLEN> out{};
    if (inet_pton(AF_INET, input.c_str(), raw.data()) == 1) {
        return inet_ntop(AF_INET, raw.data(), out.data(), out.size()) ? out.data() : "";
    }
    if (inet_pton(AF_INET6, input.c_str(), raw.data()) == 1) {
        return inet_ntop(AF_INET6, raw.data(), out.data(), out.size()) ? out.data() : "";
    }
    return "";
}

std::string ClientAddress::Key(std::string_view address) {
    const std::string input(address);
    std::array<unsigned char, 16> raw{};
    std::array<char, INET6_ADDRSTRLEN> out{};
    if (inet_pton(AF_INET, input.c_str(), raw.data()) == 1) {
        return inet_ntop(AF_INET, raw.data(), out.data(), out.size()) ? out.data() : input;
    }
    if (inet_pton(AF_INET6, input.c_str(), raw.data()) != 1) {
        return input;
    }
    static constexpr unsigned char kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    // An IPv4 address mapped into IPv6 gets the same key as its plain form, taken from the last
    // four bytes.
    if (std::memcmp(raw.data(), kMapped, sizeof(kMapped)) == 0) {
        return inet_ntop(AF_INET, raw.data() + 12, out.data(), out.size()) ? out.data() : input;
    }
    // Clears the lower 64 bits, so all addresses of one /64 network share a key.
    std::fill(raw.begin() + 8, raw.end(), 0);
    if (!inet_ntop(AF_INET6, raw.data(), out.data(), out.size())) {
        return input;
    }
    return std::string(out.data()) + "/64";
}

std::string ClientAddress::Resolve(std::string_view peer, std::string_view forwardedFor,
                                   const std::vector<std::string>& trusted) {
    const std::string self = Canonical(peer);
    const auto isTrusted = [&](const std::string& a) {
        return !a.empty() && std::find(trusted.begin(), trusted.end(), a) != trusted.end();
    };
    // A peer outside the list could write anything into the header, so the header is ignored.
    if (!isTrusted(self)) {
        return std::string(peer);
    }
    std::string_view rest = forwardedFor;
    while (!rest.empty()) {
        // Proxies append on the right, so the walk goes leftwards. For "a, b, c" with only c
        // listed, b is returned and a is not read.
        const std::size_t comma = rest.rfind(',');
        const std::string_view entry =
            Trim(comma == std::string_view::npos ? rest : rest.substr(comma + 1));
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(0, comma);
        const std::string address = Canonical(entry);
        // A malformed or empty entry ends the walk; the peer is returned, as when all entries are
        // listed.
        if (address.empty()) {
            break;
        }
        if (!isTrusted(address)) {
            return address;
        }
    }
    return std::string(peer);
}

} // namespace tileback::server
