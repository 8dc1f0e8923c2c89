// SPDX-License-Identifier: MIT
#pragma once

#include "records/JsonFields.h"

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace tileback {

// Writes records as compact JSON text: no spaces or line breaks, keys in field
// order, absent values as null. Strings keep printable ASCII (32 to 126) as it
// is, write quotation mark, backslash and the five named controls as \" \\ \n
// \r \t \f \b, and every other UTF-16 code unit as \u with four upper-case hex
// digits, so the text is pure ASCII whatever the record holds.
class JsonWriter {
public:
    template <class T> static std::string Write(const T& value) {
        std::string out;
        Append(out, value);
        return out;
    }

    // Appends `utf8` as a quoted JSON string. Bytes that are not well-formed
    // UTF-8 are written as U+FFFD, the replacement character.
    static void AppendString(std::string& out, std::string_view utf8);
    // Appends a number: integers exactly, floating point in the shortest form
    // that reads back the same; a value that is not finite as null.
    static void AppendNumber(std::string& out, long long value);
    static void AppendNumber(std::string& out, unsigned long long value);
    static void AppendNumber(std::string& out, double value);

private:
    template <class T> struct IsOptional : std::false_type {};
    template <class T> struct IsOptional<std::optional<T>> : std::true_type {};
    template <class T> struct IsVector : std::false_type {};
    template <class T, class A> struct IsVector<std::vector<T, A>> : std::true_type {};

    template <class T> static void Append(std::string& out, const T& value) {
        if constexpr (IsOptional<T>::value) {
            if (value) {
                Append(out, *value);
            } else {
                out += "null";
            }
        } else if constexpr (std::is_same_v<T, std::string>) {
            AppendString(out, value);
        } else if constexpr (std::is_same_v<T, bool>) {
            out += value ? "true" : "false";
        } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
            AppendNumber(out, static_cast<long long>(value));
        } else if constexpr (std::is_integral_v<T>) {
            AppendNumber(out, static_cast<unsigned long long>(value));
        } else if constexpr (std::is_floating_point_v<T>) {
            AppendNumber(out, static_cast<double>(value));
        } else if constexpr (IsVector<T>::value) {
            out += '[';
            bool first = true;
            for (const auto& item : value) {
                if (!first) {
                    out += ',';
                }
                first = false;
                Append(out, item);
            }
            out += ']';
        } else {
            static_assert(JsonRecord<T>, "a record needs its JsonFields");
            out += '{';
            bool first = true;
            const auto member = [&](const auto& field) {
                if (!first) {
                    out += ',';
                }
                first = false;
                AppendString(out, field.key);
                out += ':';
                Append(out, value.*(field.member));
            };
            std::apply([&](const auto&... field) { (member(field), ...); }, JsonFields<T>::fields);
            out += '}';
        }
    }
};

} // namespace tileback
