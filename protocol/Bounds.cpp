// SPDX-License-Identifier: MIT
#include "protocol/Bounds.h"

#include <cstdint>

namespace tileback::protocol {

// Validates ids and names byte by byte, independent of locale. IsPlayerName screens out control
// bytes itself and leaves encoding and length to Utf16Length, where no value means malformed and 0
// means empty.
bool Bounds::IsPlayerId(std::string_view id) {
    if (id.size() != kIdDigits) {
        return false;
    }
    for (const char c : id) {
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex) {
            return false;
        }
    }
    return true;
}

std::optional<std::size_t> Bounds::Utf16Length(std::string_view utf8) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        std::size_t length = 0;
        std::uint32_t point = 0;
        if (lead < 0x80) {
            length = 1;
            point = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            point = lead & 0x1Fu;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            point = lead & 0x0Fu;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            point = lead & 0x07u;
        } else {
            // Stray continuation bytes, 0xC0 and 0xC1 (which could only begin overlong forms) and
            // leads above 0xF4 end here.
            return std::nullopt;
        }
        // Must come before the loop below, which would otherwise read past the end of a truncated
        // sequence.
        if (i + length > utf8.size()) {
            return std::nullopt;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            if ((next & 0xC0u) != 0x80u) {
                return std::nullopt;
            }
            point = (point << 6) | (next & 0x3Fu);
        }
        // Two-byte overlong forms need no test, since their leads were refused above; E0 80 80
        // decodes to 0 and is caught here.
        const bool overlong = (length == 3 && point < 0x800) || (length == 4 && point < 0x10000);
        if (overlong || (point >= 0xD800 && point <= 0xDFFF) || point > 0x10FFFF) {
            return std::nullopt;
        }
        // A four-byte character takes a surrogate pair, so four of them fill a name's 8 units.
        units += length == 4 ? 2 : 1;
        i += length;
    }
    return units;
}

bool Bounds::IsPlayerName(std::string_view name) {
    for (const char ch : name) {
        // Where char is signed, bytes from 0x80 up would be negative and fail as control
        // characters without this cast.
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F) {
            return false;
        }
    }
    const std::optional<std::size_t> units = Utf16Length(name);
    return units && *units >= 1 && *units <= kMaxNameUnits;
}

} // namespace tileback::protocol
