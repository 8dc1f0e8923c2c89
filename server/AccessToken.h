// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace tileback::server {

// The secret that the base path carries: "/<directory>____<token>/". It is
// kept in a file readable only by its owner, made on first start from the
// secure random source, and never printed or logged.
class AccessToken {
public:
    static constexpr std::size_t kLength = 100;

    // Reads the token kept in `file`. When the file does not exist, makes a
    // new token and keeps it there (mode 0600, parent folders 0700). Throws
    // ServerError when the file is not a regular file, is readable or writable
    // by others, or does not hold a token of 100 letters and digits. `what`
    // names the file in those messages (the handle key is kept the same way).
    static AccessToken LoadOrCreate(const std::filesystem::path& file,
                                    const std::string& what = "token file");
    // A token given directly (tests, and servers that hold it elsewhere).
    explicit AccessToken(std::string value, bool created = false);

    // Whether `text` has a token's form: exactly 100 characters of A-Z, a-z, 0-9.
    static bool IsWellFormed(std::string_view text);

    // Whether `candidate` is this token, compared in time that does not depend
    // on where the first difference lies.
    bool Matches(std::string_view candidate) const;

    const std::string& Value() const { return value_; }
    // Whether LoadOrCreate made the token just now.
    bool Created() const { return created_; }

private:
    std::string value_;
    bool created_ = false;
};

} // namespace tileback::server
