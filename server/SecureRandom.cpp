// SPDX-License-Identifier: MIT
#include "server/SecureRandom.h"

#include "server/ServerError.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace tileback::server {

// Draws bytes from the kernel's random source and turns them into text. Fill returns only once the
// whole buffer is filled, repeating short or interrupted reads and throwing on other errors, so
// Hex and Alphanumeric never build on bytes that were not drawn.
void SecureRandom::Fill(unsigned char* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = getrandom(data + done, size - done, 0);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw ServerError(std::string("secure random source failed: ") + std::strerror(errno));
        }
        done += static_cast<std::size_t>(got);
    }
}

// Each byte gives two digits, so the text is twice as long as the count asked for: 16 bytes make
// 32 characters.
std::string SecureRandom::Hex(std::size_t bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string raw(bytes, '\0');
    Fill(reinterpret_cast<unsigned char*>(raw.data()), raw.size());
    std::string text;
    text.reserve(bytes * 2);
    for (const char c : raw) {
        const auto b = static_cast<unsigned char>(c);
        text.push_back(kDigits[b >> 4]);
        text.push_back(kDigits[b & 0x0f]);
    }
    return text;
}

std::string SecureRandom::Alphanumeric(std::size_t length) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static constexpr unsigned kSize = sizeof(kAlphabet) - 1; // 62
    // Bytes of 248 and above are dropped so that every character is equally
    // likely (248 is the largest multiple of 62 that fits in a byte).
    static constexpr unsigned kLimit = 256 - 256 % kSize;
    std::string text;
    text.reserve(length);
    std::array<unsigned char, 128> pool{};
    // About 4 bytes in 128 are dropped, so one pool may fall short even of 128 characters; new
    // pools are drawn until the text is full. What is left of the last pool is discarded.
    while (text.size() < length) {
        Fill(pool.data(), pool.size());
        for (const unsigned char b : pool) {
            if (b < kLimit && text.size() < length) {
                text.push_back(kAlphabet[b % kSize]);
            }
        }
    }
    return text;
}

} // namespace tileback::server
