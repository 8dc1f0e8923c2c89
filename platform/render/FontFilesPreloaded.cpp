// SPDX-License-Identifier: MIT
// The browser's fonts: a page has no fontconfig and no fonts of its own to
// hand a program, so the build preloads the two faces, cut down to the
// characters the game can show, into the page's file system at fixed paths.
#include "platform/render/FontFiles.h"

#include "platform/render/RenderError.h"

#include <sys/stat.h>

namespace platform {

namespace {

// Where the web build's --preload-file puts the faces.
constexpr const char* kRegular = "/fonts/NotoSansCJKjp-Regular.otf";
constexpr const char* kBold = "/fonts/NotoSansCJKjp-Bold.otf";

bool IsFile(const char* path) {
    struct stat info {};
    return ::stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

FontFiles FindFonts(const std::vector<std::string>& /*dirs*/) {
    if (!IsFile(kRegular)) {
        throw RenderError(std::string("font ") + kRegular +
                          " is not in the page's files (the build preloads it with the game)");
    }
    FontFiles files;
    files.regular = kRegular;
    files.bold = IsFile(kBold) ? kBold : kRegular;
    return files;
}

} // namespace platform
