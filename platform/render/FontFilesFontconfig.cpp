// SPDX-License-Identifier: MIT
// The desktop's fonts: fontconfig knows where the family is installed.
#include "platform/render/FontFiles.h"

#include "platform/render/LeakCheckPause.h"
#include "platform/render/RenderError.h"

#include <fontconfig/fontconfig.h>

namespace platform {

namespace {

// Finds the regular and bold faces through fontconfig alone: FindFonts starts the library, then
// has Match look up each weight and write straight into the result. A missing regular face throws,
// while a missing bold one reuses the regular.
constexpr const char* kFamily = "Noto Sans CJK JP";

// Returns true only when the best match carries exactly the family name kFamily; otherwise `file`
// and `index` are left untouched.
bool Match(int weight, std::string& file, int& index) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(kFamily));
    FcPatternAddInteger(pattern, FC_WEIGHT, weight);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    bool ok = false;
    if (match) {
        FcChar8* family = nullptr;
        FcChar8* path = nullptr;
        int i = 0;
        // fontconfig always answers with some font: only the family asked for will do.
        if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
            std::string(reinterpret_cast<const char*>(family)) == kFamily &&
            FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
            // A match without an index leaves `i` at 0, the first face in the file.
            FcPatternGetInteger(match, FC_INDEX, 0, &i);
            file = reinterpret_cast<const char*>(path);
            index = i;
            ok = true;
        }
        // The match owns the strings read from it, so it is released only after the path has been
        // copied into `file`.
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return ok;
}

} // namespace

FontFiles FindFonts() {
    FontFiles files;
    bool started = false;
    {
        // Its start leaves memory it cannot reach (see LeakCheckPause).
        const LeakCheckPause pause;
        started = FcInit();
    }
    // The order matters: a failed start skips the look-up and ends in the same error as a missing
    // family.
    if (!started || !Match(FC_WEIGHT_REGULAR, files.regular, files.regularIndex)) {
        throw RenderError(std::string("font family \"") + kFamily +
                          "\" not found by fontconfig (install the Debian package fonts-noto-cjk)");
    }
    if (!Match(FC_WEIGHT_BOLD, files.bold, files.boldIndex)) {
        // File and index are copied together, since an index only has meaning within its own file.
        files.bold = files.regular;
        files.boldIndex = files.regularIndex;
    }
    return files;
}

} // namespace platform
