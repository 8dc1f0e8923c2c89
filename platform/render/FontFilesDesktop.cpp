// SPDX-License-Identifier: MIT
// The desktop's fonts: the game's own faces, shipped with its data, found in
// the folders it is given; fontconfig knows where the whole family is
// installed, if it is, for the characters the game's faces lack.
#include "platform/render/FontFiles.h"

#include "platform/render/LeakCheckPause.h"
#include "platform/render/RenderError.h"

#include <fontconfig/fontconfig.h>

#include <filesystem>
#include <system_error>

namespace platform {

namespace {

// Chooses the font files in two stages: the first folder holding the regular face supplies the
// main faces, then fontconfig's match fills the fallback fields or, if no folder had that face,
// the main ones. FindFonts drives both stages and Match answers for one weight at a time. A
// missing bold is replaced by the regular of the same source, so only a regular face found nowhere
// is an error.
constexpr const char* kFamily = "Noto Sans CJK JP";

// Asks for the family at `weight` and accepts the answer only if its first family name equals
// kFamily exactly. The weight of the answer is not compared. On failure `file` and `index` keep
// the values they came with.
bool Match(int weight, std::string& file, int& index) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(kFamily));
    FcPatternAddInteger(pattern, FC_WEIGHT, weight);
    // Both substitutions complete the pattern and have to come before FcFontMatch, which expects
    // them done.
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
            FcPatternGetInteger(match, FC_INDEX, 0, &i);
            // `path` points into `match`, so the string has to be copied before the pattern is
            // destroyed below.
            file = reinterpret_cast<const char*>(path);
            index = i;
            ok = true;
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return ok;
}

// With an error code passed in, a path that is missing or cannot be examined counts as no file
// instead of throwing.
bool IsFile(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

} // namespace

FontFiles FindFonts(const std::vector<std::string>& dirs) {
    FontFiles files;
    for (const std::string& dir : dirs) {
        const std::filesystem::path regular = std::filesystem::path(dir) / kRegularFontFile;
        if (IsFile(regular)) {
            const std::filesystem::path bold = std::filesystem::path(dir) / kBoldFontFile;
            files.regular = regular.string();
            // Later folders are not searched for a bold, so both faces come from one folder; their
            // indices stay 0.
            files.bold = IsFile(bold) ? bold.string() : files.regular;
            break;
        }
    }
    std::string fcRegular;
    std::string fcBold;
    int fcRegularIndex = 0;
    int fcBoldIndex = 0;
    bool started = false;
    {
        // Its start leaves memory it cannot reach (see LeakCheckPause).
        const LeakCheckPause pause;
        started = FcInit();
    }
    // Match runs only once FcInit has succeeded.
    const bool haveFc = started && Match(FC_WEIGHT_REGULAR, fcRegular, fcRegularIndex);
    if (haveFc && !Match(FC_WEIGHT_BOLD, fcBold, fcBoldIndex)) {
        fcBold = fcRegular;
        fcBoldIndex = fcRegularIndex;
    }
    if (files.regular.empty()) {
        if (!haveFc) {
            std::string where;
            for (const std::string& dir : dirs) {
                where += (where.empty() ? "" : ", ") + dir;
            }
            throw RenderError(std::string("no font: ") + kRegularFontFile + " is in none of " +
                              (where.empty() ? std::string("the game's data") : where) +
                              ", and fontconfig finds no \"" + kFamily +
                              "\" (install the Debian package fonts-noto-cjk)");
        }
        files.regular = fcRegular;
        files.regularIndex = fcRegularIndex;
        files.bold = fcBold;
        files.boldIndex = fcBoldIndex;
    } else if (haveFc) {
        // Without a fontconfig match these fields stay empty, which tells the caller there is no
        // fuller face.
        files.fallbackRegular = fcRegular;
        files.fallbackRegularIndex = fcRegularIndex;
        files.fallbackBold = fcBold;
        files.fallbackBoldIndex = fcBoldIndex;
    }
    return files;
}

} // namespace platform
