// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

namespace platform {

// The font files of the family "Noto Sans CJK JP", each with the index of
// the face inside (a collection holds several): the faces texts are drawn
// with, and, where there is one, a fuller face of the same family for a text
// with a character the first ones lack (empty when there is none).
struct FontFiles {
    std::string regular;
    int regularIndex = 0;
    std::string bold;
    int boldIndex = 0;
    std::string fallbackRegular;
    int fallbackRegularIndex = 0;
    std::string fallbackBold;
    int fallbackBoldIndex = 0;
};

// The faces' file names in a fonts folder: the subsets the build cuts, which
// ship with the game's data.
inline constexpr const char* kRegularFontFile = "NotoSansCJKjp-Regular.otf";
inline constexpr const char* kBoldFontFile = "NotoSansCJKjp-Bold.otf";

// Where this platform keeps "Noto Sans CJK JP", regular and bold. On a
// desktop: the first of `dirs` that holds the game's own faces (the subsets
// shipped with its data), with fontconfig's whole family as the fallback for
// characters outside them; fontconfig's alone when no folder has them. In a
// browser: the cut-down faces preloaded into the page's file system (`dirs`
// is not used). Throws RenderError naming what is missing.
FontFiles FindFonts(const std::vector<std::string>& dirs);

} // namespace platform
