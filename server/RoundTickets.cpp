// SPDX-License-Identifier: MIT
#include "server/RoundTickets.h"

#include "server/ServerError.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <array>

namespace tileback::server {

namespace {

// Makes round ids that carry their own data and checks them without a lookup. Issue packs the time
// and seed into a payload, appends a MAC bound to the player's id and writes both as hex. Read
// undoes the hex, computes the MAC again for the player it is given and unpacks the payload only
// when the two agree. Both go through Mac, so a change to its message or to the payload's layout
// makes ids already handed out unreadable.
constexpr std::size_t kPayloadBytes = 16;
constexpr std::size_t kMacBytes = 16;
constexpr char kHex[] = "0123456789abcdef";

std::string ToHex(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        out.push_back(kHex[b >> 4]);
        out.push_back(kHex[b & 15]);
    }
    return out;
}

// Upper-case digits are refused, so an id has just one accepted spelling. A last odd digit would
// be ignored, but Read checks the length first.
std::optional<std::string> FromHex(std::string_view hex) {
    const auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') {
            return c - '0';
        }
        if (c >= 'a' && c <= 'f') {
            return c - 'a' + 10;
        }
        return -1;
    };
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        const int hi = digit(hex[i]);
        const int lo = digit(hex[i + 1]);
        if (hi < 0 || lo < 0) {
            return std::nullopt;
        }
        out.push_back(static_cast<char>(hi * 16 + lo));
    }
    return out;
}

void PutBigEndian(std::string& out, std::uint64_t v) {
    for (int shift = 56; shift >= 0; shift -= 8) {
        out.push_back(static_cast<char>((v >> shift) & 0xff));
    }
}

std::uint64_t GetBigEndian(std::string_view bytes) {
    std::uint64_t v = 0;
    for (const char c : bytes.substr(0, 8)) {
        // The cast keeps a byte of 0x80 or more from being sign-extended over the bytes already
        // gathered.
        v = (v << 8) | static_cast<unsigned char>(c);
    }
    return v;
}

} // namespace

std::string RoundTickets::Mac(std::string_view playerId, std::string_view payload) const {
    // The domain, the player's id and the payload, each of a fixed length
    // but the id, which ends at a zero byte (ids are hex digits).
    std::string message = "tileback round\n";
    message.append(playerId);
    // The zero byte marks where the id ends; without it, characters could move between the id and
    // the payload and still give the same message.
    message.push_back('\0');
    message.append(payload);
    std::array<unsigned char, EVP_MAX_MD_SIZE> mac{};
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), key_.data(), static_cast<int>(key_.size()),
              reinterpret_cast<const unsigned char*>(message.data()), message.size(), mac.data(),
              &length) ||
        length < kMacBytes) {
        throw ServerError("round ids: HMAC-SHA-256 failed");
    }
    // Only the first 16 of SHA-256's 32 bytes are kept, which gives the id its length: (16 + 16) *
    // 2 = 64 digits.
    return std::string(reinterpret_cast<const char*>(mac.data()), kMacBytes);
}

std::string RoundTickets::Issue(std::string_view playerId, std::uint64_t seed,
                                std::int64_t issuedMs) const {
    std::string payload;
    // Time first, then seed; Read takes them back from offsets 0 and 8.
    PutBigEndian(payload, static_cast<std::uint64_t>(issuedMs));
    PutBigEndian(payload, seed);
    return ToHex(payload) + ToHex(Mac(playerId, payload));
}

std::optional<RoundTickets::Round> RoundTickets::Read(std::string_view roundId,
                                                      std::string_view playerId) const {
    if (roundId.size() != kIdLength) {
        return std::nullopt;
    }
    const std::optional<std::string> bytes = FromHex(roundId);
    if (!bytes || bytes->size() != kPayloadBytes + kMacBytes) {
        return std::nullopt;
    }
    const std::string_view payload = std::string_view(*bytes).substr(0, kPayloadBytes);
    const std::string expected = Mac(playerId, payload);
    // Compares in constant time, so the time taken does not tell how many leading bytes of a
    // guessed MAC were right.
    if (CRYPTO_memcmp(expected.data(), bytes->data() + kPayloadBytes, kMacBytes) != 0) {
        return std::nullopt;
    }
    Round round;
    round.issuedMs = static_cast<std::int64_t>(GetBigEndian(payload.substr(0, 8)));
    round.seed = GetBigEndian(payload.substr(8, 8));
    return round;
}

} // namespace tileback::server
