// SPDX-License-Identifier: MIT
#include "records/JsonWriter.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace tileback {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one UTF-8 sequence at the front of `text` and drops it; an
// ill-formed sequence (a stray byte, a truncated or overlong one, a surrogate,
// beyond U+10FFFF) gives U+FFFD and drops only its first byte.
char32_t TakeCodePoint(std::string_view& text) {
    // Char may be signed: without the cast a lead byte such as 0xE3 would be negative, compare
    // below 0x80 and pass as ASCII. The text must not be empty, as byte 0 is read at once.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    char32_t point = 0;
    char32_t lowest = 0;
    if (lead < 0x80) {
        text.remove_prefix(1);
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        point = lead & 0x1Fu;
        lowest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        point = lead & 0x0Fu;
        lowest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        point = lead & 0x07u;
        lowest = 0x10000;
    } else {
        // Continuation bytes (0x80 to 0xBF) and 0xF8 upwards cannot start a sequence.
        text.remove_prefix(1);
        return kReplacement;
    }
    // Must precede the loop, which reads up to `length` bytes.
    if (text.size() < length) {
        text.remove_prefix(1);
        return kReplacement;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            text.remove_prefix(1);
            return kReplacement;
        }
        point = (point << 6) | (byte(i) & 0x3Fu);
    }
    // `lowest` catches overlong forms: C0 80 decodes to 0, below the 0x80 that two bytes must
    // reach.
    if (point < lowest || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
        text.remove_prefix(1);
        return kReplacement;
    }
    text.remove_prefix(length);
    return point;
}

void AppendUnit(std::string& out, std::uint16_t unit) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += "\\u";
    out += kHex[(unit >> 12) & 0xF];
    out += kHex[(unit >> 8) & 0xF];
    out += kHex[(unit >> 4) & 0xF];
    out += kHex[unit & 0xF];
}

} // namespace

void JsonWriter::AppendString(std::string& out, std::string_view utf8) {
    out += '"';
    while (!utf8.empty()) {
        // Takes at least one byte off the front on each turn, ill-formed or not, so the loop ends.
        const char32_t point = TakeCodePoint(utf8);
        switch (point) {
        case U'"':
            out += "\\\"";
            break;
        case U'\\':
            out += "\\\\";
            break;
        case U'\n':
            out += "\\n";
            break;
        case U'\r':
            out += "\\r";
            break;
        case U'\t':
            out += "\\t";
            break;
        case U'\f':
            out += "\\f";
            break;
        case U'\b':
            out += "\\b";
            break;
        default:
            if (point >= 32 && point <= 126) {
                out += static_cast<char>(point);
            } else if (point < 0x10000) {
                AppendUnit(out, static_cast<std::uint16_t>(point));
            } else {
                // Above U+FFFF a surrogate pair is needed. For U+1F600 the offset is 0xF600: its
                // upper bits 0x3D give D83D, its lower ten bits 0x200 give DE00.
                const char32_t offset = point - 0x10000;
                AppendUnit(out, static_cast<std::uint16_t>(0xD800 + (offset >> 10)));
                AppendUnit(out, static_cast<std::uint16_t>(0xDC00 + (offset & 0x3FF)));
            }
        }
    }
    out += '"';
}

void JsonWriter::AppendNumber(std::string& out, long long value) {
    out += std::to_string(value);
}

void JsonWriter::AppendNumber(std::string& out, unsigned long long value) {
    out += std::to_string(value);
}

void JsonWriter::AppendNumber(std::string& out, double value) {
    // JSON has no spelling for infinity or NaN.
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char buffer[32];
    // to_chars adds no terminating zero, so the text is bounded by `end`. The shortest form of a
    // double takes at most 24 characters, which fits the buffer.
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, error == std::errc() ? end : buffer);
}

} // namespace tileback
