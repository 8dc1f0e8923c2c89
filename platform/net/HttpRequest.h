// SPDX-License-Identifier: MIT
#pragma once

#include "platform/net/FormEncoding.h"

#include <string>
#include <utility>

namespace platform::net {

// The two methods the game's server needs.
enum class HttpMethod { Get, Post };

// "GET" or "POST".
inline const char* MethodName(HttpMethod method) {
    return method == HttpMethod::Get ? "GET" : "POST";
}

// One request, complete before it is sent: the method, the full URL and, for
// a POST, the form-encoded body. Building one sends nothing; HttpClient sends
// a copy for each subscription.
struct HttpRequest {
    HttpMethod method = HttpMethod::Get;
    std::string url;
    // The body of a POST, already form-encoded; empty for a GET.
    std::string body;

    // A GET of `url`, without a body or a query of its own.
    static HttpRequest Get(std::string url) { return {HttpMethod::Get, std::move(url), {}}; }
    // A form POST to `url` of `fields`, encoded now, in the order given.
    static HttpRequest PostForm(std::string url, const FormFields& fields) {
        return {HttpMethod::Post, std::move(url), FormEncode(fields)};
    }
};

} // namespace platform::net
