#pragma once

// Where the game looks for the ranking server when no base URL is set, and
// where a development server on this machine listens by default. The token
// here is a fixed development value for loopback play and tests, not a
// secret: a deployment sets its own base URL (--base-url or
// TILEBACK_BASE_URL) with a token of its own. Header only, so that the
// ranking server can share it without linking the game.
namespace tileback {

struct RankingServerDefaults {
    // The loopback port of the development server.
    static constexpr int kPort = 8631;
    // The directory name before the four underscores and the token.
    static constexpr const char* kDirectory = "tileback";
    // The development access token: 100 letters and digits.
    static constexpr const char* kToken = "9PKyEtlOiZqx8FizsEE3obgTENhDb3lpjbijATtjKvRlySPkGsN0Dul"
                                          "zjJrL7vS7T7lz1hnPdV1OoXJxCtoNBSPKVIM3n6R1XF6V";
    // The base URL built from the three above.
    static constexpr const char* kBaseUrl =
        "http://127.0.0.1:8631/tileback____9PKyEtlOiZqx8FizsEE3obgTENhDb3lpjbijATtjKvRlySPkGsN0Dul"
        "zjJrL7vS7T7lz1hnPdV1OoXJxCtoNBSPKVIM3n6R1XF6V/";
};

} // namespace tileback
