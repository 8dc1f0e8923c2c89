// SPDX-License-Identifier: MIT
#include "protocol/Base64Url.h"

#include <gtest/gtest.h>

#include <string>

namespace tileback::protocol {
namespace {

// RFC 4648's test vectors in the URL's alphabet without padding, and the
// bytes whose encodings differ from standard base64 ("-" and "_").
TEST(Base64Url, EncodesAndDecodesTheStandardVectors) {
    const struct {
        std::string bytes, text;
    } cases[] = {
        {"", ""},
        {"f", "Zg"},
        {"fo", "Zm8"},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg"},
        {"fooba", "Zm9vYmE"},
        {"foobar", "Zm9vYmFy"},
        {std::string("\xfb\xff\xbf", 3), "-_-_"},
        {std::string("\0\0\0", 3), "AAAA"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Base64Url::Encode(c.bytes), c.text);
        EXPECT_EQ(Base64Url::Decode(c.text), c.bytes);
    }
}

TEST(Base64Url, RefusesWhatNoEncodingWrites) {
    // Padding, the standard alphabet's "+" and "/", a space, a length no
    // encoding has, and "Zh", whose last bits (which an encoding leaves zero)
    // are not: each text means one record or none.
    for (const char* text : {"Zg==", "Zm9v+", "Zm9v/", "Zm 9", "Z", "Zm9vY", "Zh"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(Base64Url::Decode(text).has_value());
    }
}

} // namespace
} // namespace tileback::protocol
