// A browser's place for the data: the IndexedDB-backed folder of the page's
// file system, which BrowserStorage mounts before the game starts.
#include "platform/storage/DataDirectory.h"

namespace platform {

std::string DataDirectory::PlatformDefault(std::string* /*error*/) {
    return kBrowserDefault;
}

} // namespace platform
