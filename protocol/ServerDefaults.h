// SPDX-License-Identifier: MIT
#pragma once

// Where the game looks for the ranking server when no base URL is set: the
// server tileback-ranking started on this machine with its defaults, which
// listens on 127.0.0.1:8080 under "ranking____TOKEN/" and keeps its token in
// the game's data directory under "server/token". When that file holds no
// token, the fixed development token here stands in: a value for loopback
// play and tests, not a secret. A deployment sets its own base URL
// (--base-url or TILEBACK_BASE_URL) with a token of its own.
namespace tileback::protocol {

struct ServerDefaults {
    // The loopback port of the development server, and the port the server
    // listens on unless told otherwise.
    static constexpr int kPort = 8080;
    // The directory name before the four underscores and the token.
    static constexpr const char* kDirectory = "ranking";
    // Where the local server keeps its token, under the game's data directory.
    static constexpr const char* kTokenFile = "server/token";
    // Scheme, host and port of the local server, up to the directory.
    static constexpr const char* kOrigin = "http://127.0.0.1:8080/";
    // The development access token: 100 letters and digits.
    static constexpr const char* kToken = "9PKyEtlOiZqx8FizsEE3obgTENhDb3lpjbijATtjKvRlySPkGsN0Dul"
                                          "zjJrL7vS7T7lz1hnPdV1OoXJxCtoNBSPKVIM3n6R1XF6V";
    // The base URL built from the three above.
    static constexpr const char* kBaseUrl =
        "http://127.0.0.1:8080/ranking____9PKyEtlOiZqx8FizsEE3obgTENhDb3lpjbijATtjKvRlySPkGsN0Dul"
        "zjJrL7vS7T7lz1hnPdV1OoXJxCtoNBSPKVIM3n6R1XF6V/";
};

} // namespace tileback::protocol
