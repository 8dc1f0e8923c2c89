// SPDX-License-Identifier: MIT
#include "server/PlayerHandles.h"

#include "protocol/Fields.h"
#include "server/ServerError.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace tileback::server {

std::string PlayerHandles::Of(std::string_view id) const {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    // The size check keeps the loop below within the bytes HMAC wrote: each gives two digits, so
    // SHA-256's 32 bytes allow up to 64.
    if (!HMAC(EVP_sha256(), key_.data(), static_cast<int>(key_.size()),
              reinterpret_cast<const unsigned char*>(id.data()), id.size(), digest, &size) ||
        size * 2 < protocol::Handle::kDigits) {
        throw ServerError("cannot compute a player handle (HMAC-SHA256)");
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out(protocol::Handle::kDigits, '0');
    // Even positions take a byte's high half, odd ones its low half: 0xa7 becomes "a7".
    for (std::size_t i = 0; i < out.size(); ++i) {
        const unsigned char b = digest[i / 2];
        out[i] = kHex[i % 2 == 0 ? b >> 4 : b & 0x0f];
    }
    return out;
}

} // namespace tileback::server
