// SPDX-License-Identifier: MIT
#include "platform/net/FormEncoding.h"

namespace platform::net {

namespace {

// Builds a form body of name=value pairs joined by &, escaping each byte outside the unreserved
// set, so that & or = inside a value is not taken for a separator.
bool Unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

} // namespace

std::string PercentEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        // Where char is signed, a byte above 0x7F would be negative and c >> 4 would index before
        // kHex.
        const auto c = static_cast<unsigned char>(ch);
        if (Unreserved(c)) {
            out += ch;
        } else {
            // A space (0x20) becomes %20, not +.
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

std::string FormEncode(const FormFields& fields) {
    std::string body;
    for (const auto& [name, value] : fields) {
        if (!body.empty()) {
            body += '&';
        }
        body += PercentEncode(name);
        body += '=';
        body += PercentEncode(value);
    }
    return body;
}

} // namespace platform::net
