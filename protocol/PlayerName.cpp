// SPDX-License-Identifier: MIT
#include "protocol/PlayerName.h"

namespace tileback::protocol {

namespace {

// Decodes the code point starting at `i`, moving `i` past it; nothing for an
// ill-formed sequence.
std::optional<char32_t> NextCodePoint(std::string_view text, std::size_t& i) {
    // The cast matters where char is signed: a byte from 0x80 up would be negative there and pass
    // the test for ASCII below. The caller must keep `i` below the text's size.
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    std::size_t extra = 0;
    char32_t cp = 0;
    char32_t min = 0;
    // The lead bytes 0xc0 and 0xc1 could only begin overlong forms, and 0x80 to 0xbf only continue
    // a sequence, so these fall through to the refusal.
    if (lead >= 0xc2 && lead <= 0xdf) {
        extra = 1;
        cp = lead & 0x1fu;
        min = 0x80;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        extra = 2;
        cp = lead & 0x0fu;
        min = 0x800;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        extra = 3;
        cp = lead & 0x07u;
        min = 0x10000;
    } else {
        return std::nullopt;
    }
    if (i + extra >= text.size()) {
        return std::nullopt;
    }
    for (std::size_t k = 1; k <= extra; ++k) {
        const auto b = static_cast<unsigned char>(text[i + k]);
        if ((b & 0xc0u) != 0x80u) {
            return std::nullopt;
        }
        // Each following byte adds six low bits: e5 90 8d gives 0x5, then 0x150, then 0x540d.
        cp = (cp << 6) | (b & 0x3fu);
    }
    // The minimum refuses overlong forms: e0 80 80 decodes to 0, below the 0x800 that three bytes
    // must reach.
    if (cp < min || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) {
        return std::nullopt;
    }
    // `i` moves only on success, so a caller looping over a text has to stop at the first failure
    // or it would read the same byte for ever.
    i += extra + 1;
    return cp;
}

bool IsControl(char32_t cp) {
    return cp < 0x20 || (cp >= 0x7f && cp <= 0x9f);
}

// Characters that change how the text around them is shown without being
// seen themselves.
bool IsHidden(char32_t cp) {
    return (cp >= 0x202a && cp <= 0x202e) ||  // bidirectional embeddings and overrides
           (cp >= 0x2066 && cp <= 0x2069) ||  // bidirectional isolates
           cp == 0x200e || cp == 0x200f || cp == 0x061c ||  // direction marks
           (cp >= 0x200b && cp <= 0x200d) || cp == 0x2060 ||  // zero-width characters
           cp == 0xfeff ||                                    // byte-order mark
           cp == 0x2028 || cp == 0x2029;                      // line and paragraph separators
}

bool IsNoncharacter(char32_t cp) {
    // The mask ignores the plane and the lowest bit, so the last two code points of each plane
    // match: 0x1ffff & 0xfffe is 0xfffe.
    return (cp >= 0xfdd0 && cp <= 0xfdef) || (cp & 0xfffe) == 0xfffe;
}

bool IsSpace(char32_t cp) {
    return cp == 0x20 || cp == 0xa0 || cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200a) ||
           cp == 0x202f || cp == 0x205f || cp == 0x3000;
}

} // namespace

std::optional<std::size_t> PlayerName::Utf16Length(std::string_view utf8) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto cp = NextCodePoint(utf8, i);
        if (!cp) {
            return std::nullopt;
        }
        // From 0x10000 up a code point takes a surrogate pair in UTF-16, hence two units.
        units += *cp >= 0x10000 ? 2 : 1;
    }
    return units;
}

// Reports the first fault met in reading order, so a name with several faults names just one.
// Whether anything visible was seen can only be told after the last character.
std::string PlayerName::Unreadable(std::string_view name) {
    if (name.empty()) {
        return "name: empty";
    }
    bool shown = false;
    for (std::size_t i = 0; i < name.size();) {
        const auto cp = NextCodePoint(name, i);
        if (!cp) {
            return "name: not UTF-8";
        }
        if (IsControl(*cp)) {
            return "name: holds a control character";
        }
        if (IsHidden(*cp)) {
            return "name: holds a character that is not shown";
        }
        if (IsNoncharacter(*cp)) {
            return "name: holds a noncharacter";
        }
        shown = shown || !IsSpace(*cp);
    }
    if (!shown) {
        return "name: only spaces";
    }
    return "";
}

std::string PlayerName::Problem(std::string_view name) {
    if (std::string problem = Unreadable(name); !problem.empty()) {
        return problem;
    }
    // Unreadable has already decoded the whole name without a failure, so the length holds a value
    // here.
    const std::size_t units = *Utf16Length(name);
    if (units > kMaxLength) {
        return "name: longer than " + std::to_string(kMaxLength) + " UTF-16 code units";
    }
    return "";
}

} // namespace tileback::protocol
