// SPDX-License-Identifier: MIT
// A browser's place for the data: the IndexedDB-backed folder of the page's
// file system, which platform::BrowserFiles mounts before the game starts.
#include "protocol/DataDirectory.h"

namespace tileback::protocol {

std::string DataDirectory::PlatformDefault(std::string* /*error*/) {
    return kBrowserDefault;
}

} // namespace tileback::protocol
