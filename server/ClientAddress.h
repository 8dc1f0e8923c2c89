// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tileback::server {

// Who a request comes from, for the rate limit and the connection limit: the
// peer's address, or, when the peer is a trusted proxy (a load balancer), the
// client address that proxy appended to X-Forwarded-For.
struct ClientAddress {
    // The key a client is counted under: an IPv4 address as it is, an IPv6
    // address by its /64 network (one subscriber's usual share), an IPv4
    // address carried in IPv6 as IPv4. Text that is no address is its own key.
    static std::string Key(std::string_view address);

    // The client behind `peer`: `peer` itself unless it is one of `trusted`,
    // else the rightmost address of `forwardedFor` that is not a trusted proxy
    // (entries to its left were written by the client and prove nothing).
    static std::string Resolve(std::string_view peer, std::string_view forwardedFor,
                               const std::vector<std::string>& trusted);

    // The canonical text of an IP address, or empty text if `text` is none.
    static std::string Canonical(std::string_view text);
};

} // namespace tileback::server
