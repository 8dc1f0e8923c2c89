// SPDX-License-Identifier: MIT
#include "protocol/Base64Url.h"

#include <cstdint>

namespace tileback::protocol {

namespace {

// Converts bytes to text and back at six bits per character, keeping no state between calls.
// Encode indexes this table with 6-bit values and Decode reverses that through Value, so the order
// here and the offsets there must change together.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Gives 0 to 63, or -1 for a character outside the alphabet, which makes Decode refuse the whole
// text.
int Value(char c) {
    if (c >= 'A' && c <= 'Z') {
        return c - 'A';
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 26;
    }
    if (c >= '0' && c <= '9') {
        return c - '0' + 52;
    }
    if (c == '-') {
        return 62;
    }
    if (c == '_') {
        return 63;
    }
    return -1;
}

} // namespace

std::string Base64Url::Encode(std::string_view bytes) {
    std::string out;
    // Rounds 4/3 of the size up: 1, 2 and 3 bytes reserve 2, 3 and 4 characters.
    out.reserve((bytes.size() * 4 + 2) / 3);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // Without the unsigned char casts, a byte from 0x80 up could sign-extend and overwrite its
        // neighbours' bits.
        const std::uint32_t v = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 16 |
                                static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8 |
                                static_cast<unsigned char>(bytes[i + 2]);
        out.push_back(kAlphabet[v >> 18]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out.push_back(kAlphabet[(v >> 6) & 63]);
        out.push_back(kAlphabet[v & 63]);
    }
    const std::size_t rest = bytes.size() - i;
    // The missing low bits are zero: "f" (0x66) splits into 25 and 32, giving "Zg".
    if (rest > 0) {
        std::uint32_t v = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
        if (rest == 2) {
            v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
        }
        out.push_back(kAlphabet[v >> 18]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        if (rest == 2) {
            out.push_back(kAlphabet[(v >> 6) & 63]);
        }
    }
    return out;
}

std::optional<std::string> Base64Url::Decode(std::string_view text) {
    if (text.size() % 4 == 1) {
        return std::nullopt;
    }
    std::string out;
    out.reserve(text.size() * 3 / 4);
    std::uint32_t buffer = 0;
    int bits = 0;
    for (const char c : text) {
        const int v = Value(c);
        if (v < 0) {
            return std::nullopt;
        }
        // Old bits fall off the top harmlessly, as at most the low 12 are still needed.
        buffer = (buffer << 6) | static_cast<std::uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((buffer >> bits) & 0xff));
        }
    }
    // The bits left over must be zero, so that each text has one meaning.
    if ((buffer & ((1u << bits) - 1)) != 0) {
        // "Zh" leaves 0001 over and is refused, while "Zg" decodes to "f".
        return std::nullopt;
    }
    return out;
}

} // namespace tileback::protocol
