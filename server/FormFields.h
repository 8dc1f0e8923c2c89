// SPDX-License-Identifier: MIT
#pragma once

#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tileback::server {

// The fields of a web form body (application/x-www-form-urlencoded), read
// strictly: every part is NAME=VALUE, percent signs are followed by two
// hexadecimal digits, "+" is a space, and the body holds exactly the expected
// names, each once. The request handlers read their input only through it.
class FormFields {
public:
    // Reads `body`, which must hold each of `names` once and nothing else.
    // On failure returns nothing and sets `error` to one line such as
    // "repeated field: id".
    static std::optional<FormFields>
    Parse(std::string_view body, std::span<const std::string_view> names, std::string& error);
    static std::optional<FormFields>
    Parse(std::string_view body, std::initializer_list<std::string_view> names, std::string& error) {
        return Parse(body, std::span<const std::string_view>(names.begin(), names.size()), error);
    }

    // As above, and `optional` names may each be there once too.
    static std::optional<FormFields> Parse(std::string_view body,
                                           std::span<const std::string_view> names,
                                           std::span<const std::string_view> optional,
                                           std::string& error);

    // Whether the body held the field.
    bool Has(std::string_view name) const;
    // The decoded value of an expected field (bytes as sent, not yet checked
    // as text); empty for an optional one not there.
    const std::string& Get(std::string_view name) const;

    // Decodes one percent-encoded part; nothing when an escape is malformed.
    static std::optional<std::string> Decode(std::string_view encoded);

private:
    std::vector<std::pair<std::string, std::string>> fields_;
};

} // namespace tileback::server
