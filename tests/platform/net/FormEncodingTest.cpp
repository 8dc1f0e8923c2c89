// SPDX-License-Identifier: MIT
#include "platform/net/FormEncoding.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

namespace platform::net {
namespace {

TEST(PercentEncode, KeepsUnreservedBytesAndWritesTheRestAsUpperCaseHex) {
    const struct {
        std::string text;
        std::string encoded;
    } cases[] = {
        {"", ""},
        {"AZaz09-._~", "AZaz09-._~"},
        {"a b", "a%20b"},
        {"+&=%/?#", "%2B%26%3D%25%2F%3F%23"},
        {"名前", "%E5%90%8D%E5%89%8D"},
        {"\n\x7f", "%0A%7F"},
        {std::string("a\0b", 3), "a%00b"},
        {"\xff", "%FF"},
        {"😀", "%F0%9F%98%80"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PercentEncode(c.text), c.encoded) << c.text;
    }
}

TEST(PercentEncode, AgreesWithLibcurlOnEveryByte) {
    std::string every;
    // The counter is an int because an unsigned char would wrap from 255 to 0 and never end the
    // loop.
    for (int b = 0; b < 256; ++b) {
        every += static_cast<char>(b);
    }
    // The length is passed because the first byte is NUL: given 0, libcurl would measure the text
    // with strlen and find it empty.
    char* escaped = curl_easy_escape(nullptr, every.data(), static_cast<int>(every.size()));
    ASSERT_NE(escaped, nullptr);
    EXPECT_EQ(PercentEncode(every), std::string(escaped));
    curl_free(escaped);
}

TEST(FormEncode, JoinsEncodedPairsInTheGivenOrder) {
    EXPECT_EQ(FormEncode({}), "");
    // These keys are not in alphabetical order, so sorting them would fail here.
    EXPECT_EQ(FormEncode({{"score", "120"}, {"id", "x"}, {"chainAndN", "5-3"}}),
              "score=120&id=x&chainAndN=5-3");
    // Names are encoded like values, and an empty value keeps its "=". The "=" and "&" inside a
    // value become %3D and %26, so they cannot be taken for separators.
    EXPECT_EQ(FormEncode({{"id", ""}, {"na me", "a=b&c"}}), "id=&na%20me=a%3Db%26c");
}

} // namespace
} // namespace platform::net
