// SPDX-License-Identifier: MIT
#include "platform/net/Redact.h"

#include <gtest/gtest.h>

namespace platform::net {
namespace {

// The cases fix where a token ends: at the next slash, at a question mark or at the end of the
// text. A password counts only between the colon and the @ before the path, so "h:8/x@y/" keeps
// its port and path.
TEST(RedactUrl, ReplacesTheTokenAfterFourUnderscoresAndPasswords) {
    const std::string token(100, 'k');
    const struct {
        // May be a whole message rather than one URL: the row with two URLs expects both tokens
        // replaced and the words between them kept.
        std::string text;
        std::string printed;
    } cases[] = {
        {"http://h:1/tileback____" + token + "/home/ranking.json",
         "http://h:1/tileback____<token>/home/ranking.json"},
        {"http://h/tileback____" + token, "http://h/tileback____<token>"},
        {"http://h/a/tileback____" + token + "?x=1", "http://h/a/tileback____<token>?x=1"},
        // More underscores stay with the name; an empty token leaves nothing to hide.
        {"http://h/dir______abc/", "http://h/dir______<token>/"},
        {"http://h/dir____/", "http://h/dir____/"},
        {"GET http://h/d____abc/x: HTTP 500; see http://g/e____def/",
         "GET http://h/d____<token>/x: HTTP 500; see http://g/e____<token>/"},
        {"http://user:secret@h:8/x/", "http://user:<token>@h:8/x/"},
        {"http://h:8/x@y/", "http://h:8/x@y/"},
        {"http://h/plain/", "http://h/plain/"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RedactUrl(c.text), c.printed) << c.text;
    }
}

TEST(RedactFor, HidesTheRequestsTokenAlsoWhereItStandsWithoutItsMarker) {
    // The same token must go into the URL and the messages: in "could not resolve path" no
    // underscores precede it, so only comparison with the URL's token can find it.
    const std::string token(100, 'k');
    const std::string url = "http://h:1/tileback____" + token + "/home/ranking.json";
    const struct {
        std::string message;
        std::string printed;
    } cases[] = {
        {"GET " + url + ": HTTP 500",
         "GET http://h:1/tileback____<token>/home/ranking.json: HTTP 500"},
        {"could not resolve path '" + token + "/home'", "could not resolve path '<token>/home'"},
        {"no token here", "no token here"},
    };
    for (const auto& c : cases) {
        // Every row passes the same URL, so the row without a token shows that a message not
        // containing it comes back unchanged.
        EXPECT_EQ(RedactFor(c.message, url), c.printed) << c.message;
    }
    // Without a token in the URL only the markers are redacted.
    EXPECT_EQ(RedactFor("a kkkk b", "http://h/plain/"), "a kkkk b");
}

} // namespace
} // namespace platform::net
