// SPDX-License-Identifier: MIT
#include "server/FormFields.h"

#include <algorithm>

namespace tileback::server {

namespace {

// Turns a form body into decoded name and value pairs, or into a one-line error at the first
// fault. Parse splits at '&' and '=' before Decode runs on each half, so an escaped %26 or %3D
// stays data and never separates fields. The pairs are kept in body order, and Has and Get search
// them by decoded name.
int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Field names appear in messages: keep them short and printable.
std::string Printable(std::string_view text) {
    std::string out;
    for (const char c : text.substr(0, 32)) {
        const auto b = static_cast<unsigned char>(c);
        out.push_back(b >= 0x20 && b < 0x7f ? c : '?');
    }
    return out;
}

} // namespace

std::optional<std::string> FormFields::Decode(std::string_view encoded) {
    std::string out;
    out.reserve(encoded.size());
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        const char c = encoded[i];
        if (c == '+') {
            out.push_back(' ');
        } else if (c == '%') {
            // Both digits must lie inside the text: "%41" has its last digit at index 2 of 3 and
            // passes, while "%4" is refused.
            if (i + 2 >= encoded.size()) {
                return std::nullopt;
            }
            const int high = HexValue(encoded[i + 1]);
            const int low = HexValue(encoded[i + 2]);
            if (high < 0 || low < 0) {
                return std::nullopt;
            }
            // "%2B" gives 2 * 16 + 11 = 43, a real plus sign; the skip below keeps its digits from
            // being read again as text.
            out.push_back(static_cast<char>(high * 16 + low));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::optional<FormFields> FormFields::Parse(std::string_view body,
                                            std::span<const std::string_view> names,
                                            std::string& error) {
    return Parse(body, names, {}, error);
}

std::optional<FormFields> FormFields::Parse(std::string_view body,
                                            std::span<const std::string_view> names,
                                            std::span<const std::string_view> optional,
                                            std::string& error) {
    FormFields form;
    std::size_t start = 0;
    // `start` may equal the size, so that a trailing '&' is caught: after "a=1&" it is 4, and one
    // more pass finds an empty field. After "a=1" it is also 4, but past the size of 3, and the
    // loop ends. An empty body has no fields and goes straight to the check for missing names.
    while (!body.empty() && start <= body.size()) {
        const std::size_t end = std::min(body.find('&', start), body.size());
        const std::string_view part = body.substr(start, end - start);
        // Only the first '=' separates, so "a=b=c" has the value "b=c".
        const std::size_t eq = part.find('=');
        if (eq == std::string_view::npos) {
            error =
                part.empty() ? "malformed form: empty field" : "malformed form: field without '='";
            return std::nullopt;
        }
        const auto name = Decode(part.substr(0, eq));
        const auto value = Decode(part.substr(eq + 1));
        if (!name || !value) {
            error = "malformed form: bad percent-encoding";
            return std::nullopt;
        }
        // The decoded name is compared, so "%69d" counts as "id" both here and in the check for
        // repeats.
        if (std::find(names.begin(), names.end(), *name) == names.end() &&
            std::find(optional.begin(), optional.end(), *name) == optional.end()) {
            error = "unexpected field: " + Printable(*name);
            return std::nullopt;
        }
        for (const auto& [known, unused] : form.fields_) {
            if (known == *name) {
                error = "repeated field: " + Printable(*name);
                return std::nullopt;
            }
        }
        form.fields_.emplace_back(*name, *value);
        start = end + 1;
    }
    for (const std::string_view name : names) {
        const bool present = std::any_of(form.fields_.begin(), form.fields_.end(),
                                         [&](const auto& field) { return field.first == name; });
        if (!present) {
            error = "missing field: " + std::string(name);
            return std::nullopt;
        }
    }
    return form;
}

bool FormFields::Has(std::string_view name) const {
    return std::any_of(fields_.begin(), fields_.end(),
                       [&](const auto& field) { return field.first == name; });
}

const std::string& FormFields::Get(std::string_view name) const {
    // Static because a reference to it is returned. A field sent empty looks the same as an absent
    // one here; Has tells them apart.
    static const std::string kEmpty;
    for (const auto& [known, value] : fields_) {
        if (known == name) {
            return value;
        }
    }
    return kEmpty;
}

} // namespace tileback::server
