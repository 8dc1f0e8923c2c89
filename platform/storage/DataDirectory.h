#pragma once

#include <optional>
#include <string>

namespace platform {

// The application's persistent data directory: the one place whose files
// survive restarts and updates of the program. Chosen at start-up from the
// command line, the environment or the platform, in that order.
class DataDirectory {
public:
    // The environment variable that names the directory when no option does.
    static constexpr const char* kEnvironmentVariable = "TILEBACK_DATA_DIR";
    // The organisation and application names SDL files the preference path under.
    static constexpr const char* kOrganisation = "tileback";
    static constexpr const char* kApplication = "tileback";

    // Where a browser keeps the data: the folder of the page's file system
    // that is backed by the browser's IndexedDB (BrowserStorage).
    static constexpr const char* kBrowserDefault = "/data";

    // The directory to use: `option` when it is given and not empty, else
    // TILEBACK_DATA_DIR when it is set and not empty, else PlatformDefault().
    // The result is absolute and has no trailing slash. Empty when the
    // platform has no such directory; `error`, when given, then receives why.
    static std::string Resolve(const std::optional<std::string>& option,
                               std::string* error = nullptr);

    // The platform's own place: on a desktop SDL's preference path for the
    // game (which SDL creates), in a browser kBrowserDefault. Empty when
    // there is none; `error`, when given, then receives why.
    static std::string PlatformDefault(std::string* error = nullptr);
};

} // namespace platform
