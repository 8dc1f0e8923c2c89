// SPDX-License-Identifier: MIT
#pragma once

#include "records/JsonFields.h"

#include <nlohmann/json.hpp>

#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace tileback {

// A JSON value that does not fit the record it is read into; the message
// names the key path and what was wanted, such as "playerInfo.name: expected
// a string, got number".
struct JsonReadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Fills records from parsed JSON, leniently about keys and strictly about
// values: keys the record does not have are skipped, missing keys and JSON
// null leave the field as it was made (absent), and a value of the wrong
// type is a JsonReadError, never a guess.
class JsonReader {
public:
    // The record that `json` describes; throws JsonReadError.
    template <class T> static T Read(const nlohmann::json& json) {
        T value{};
        Assign(value, json, "");
        return value;
    }

private:
    template <class T> struct IsOptional : std::false_type {};
    template <class T> struct IsOptional<std::optional<T>> : std::true_type {};
    template <class T> struct IsVector : std::false_type {};
    template <class T, class A> struct IsVector<std::vector<T, A>> : std::true_type {};

    [[noreturn]] static void Mismatch(const std::string& path, const char* wanted,
                                      const nlohmann::json& got);
    static std::string Join(const std::string& path, const std::string& key) {
        return path.empty() ? key : path + "." + key;
    }

    template <class T>
    static void Assign(T& out, const nlohmann::json& json, const std::string& path) {
        if (json.is_null()) {
            return;
        }
        if constexpr (IsOptional<T>::value) {
            typename T::value_type inner{};
            Assign(inner, json, path);
            out = std::move(inner);
        } else if constexpr (std::is_same_v<T, std::string>) {
            if (!json.is_string()) {
                Mismatch(path, "a string", json);
            }
            out = json.get_ref<const std::string&>();
        } else if constexpr (std::is_same_v<T, bool>) {
            if (!json.is_boolean()) {
                Mismatch(path, "true or false", json);
            }
            out = json.get<bool>();
        } else if constexpr (std::is_integral_v<T>) {
            AssignInteger(out, json, path);
        } else if constexpr (std::is_floating_point_v<T>) {
            if (!json.is_number()) {
                Mismatch(path, "a number", json);
            }
            out = json.get<T>();
        } else if constexpr (IsVector<T>::value) {
            if (!json.is_array()) {
                Mismatch(path, "an array", json);
            }
            out.clear();
            for (std::size_t i = 0; i < json.size(); ++i) {
                typename T::value_type item{};
                Assign(item, json[i], path + "[" + std::to_string(i) + "]");
                out.push_back(std::move(item));
            }
        } else {
            static_assert(JsonRecord<T>, "a record needs its JsonFields");
            if (!json.is_object()) {
                Mismatch(path, "an object", json);
            }
            std::apply(
                [&](const auto&... field) {
                    (AssignMember(out.*(field.member), json, field.key, path), ...);
                },
                JsonFields<T>::fields);
        }
    }

    template <class V>
    static void AssignMember(V& out, const nlohmann::json& object, const char* key,
                             const std::string& path) {
        if (auto found = object.find(key); found != object.end()) {
            Assign(out, *found, Join(path, key));
        }
    }

    template <class T>
    static void AssignInteger(T& out, const nlohmann::json& json, const std::string& path) {
        using Limits = std::numeric_limits<T>;
        if (json.is_number_unsigned()) {
            const auto v = json.get<std::uint64_t>();
            if (v <= static_cast<std::uint64_t>(Limits::max())) {
                out = static_cast<T>(v);
                return;
            }
        } else if (json.is_number_integer()) {
            const auto v = json.get<std::int64_t>();
            if constexpr (std::is_signed_v<T>) {
                if (v >= static_cast<std::int64_t>(Limits::min()) &&
                    v <= static_cast<std::int64_t>(Limits::max())) {
                    out = static_cast<T>(v);
                    return;
                }
            }
        }
        Mismatch(path, "a whole number in range", json);
    }
};

} // namespace tileback
