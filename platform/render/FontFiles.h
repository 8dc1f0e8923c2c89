// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace platform {

// The font files of the family "Noto Sans CJK JP" (collections, so each
// with the index of the family inside).
struct FontFiles {
    std::string regular;
    int regularIndex = 0;
    std::string bold;
    int boldIndex = 0;
};

// Where this platform keeps "Noto Sans CJK JP", regular and bold: on a
// desktop fontconfig finds them; in a browser they are the cut-down faces
// preloaded into the page's file system. Throws RenderError naming what is
// missing (and, on a desktop, the package fonts-noto-cjk).
FontFiles FindFonts();

} // namespace platform
