// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>

namespace tileback::server {

// Random values from the kernel's cryptographic source, for what must not be
// guessed: player ids and the access token. Throws ServerError when the
// source fails. Safe to call from any thread.
struct SecureRandom {
    // Fills `size` bytes at `data`.
    static void Fill(unsigned char* data, std::size_t size);
    // `bytes` random bytes written as lower-case hexadecimal digits.
    static std::string Hex(std::size_t bytes);
    // `length` characters, each drawn uniformly from A-Z, a-z and 0-9.
    static std::string Alphanumeric(std::size_t length);
};

} // namespace tileback::server
