// SPDX-License-Identifier: MIT
#include "platform/render/FontFiles.h"
#include "platform/render/RenderError.h"
#include "platform/render/TextCache.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {
namespace {

const std::string kBuildFonts = std::string(TILEBACK_BINARY_DIR) + "/fonts";

// The coverage of a rendered text, row by row, as the cache stored it.
std::vector<std::uint8_t> Coverage(TextCache& cache, const std::string& text) {
    const TextCache::Entry* entry = cache.Get(text, 40, false, 0, 0.0f);
    if (!entry) {
        return {};
    }
    const RasterTexture::Level& page = entry->texture->Top();
    const int x0 = static_cast<int>(entry->u0 * static_cast<float>(page.width) + 0.5f);
    const int y0 = static_cast<int>(entry->v0 * static_cast<float>(page.height) + 0.5f);
    std::vector<std::uint8_t> out;
    for (int y = y0; y < y0 + entry->height; ++y) {
        for (int x = x0; x < x0 + entry->width; ++x) {
            out.push_back(page.coverage[static_cast<std::size_t>(y * page.width + x)]);
        }
    }
    return out;
}

// The whole family as fontconfig finds it, or nothing on a machine without it.
std::optional<FontFiles> WholeFamily() {
    try {
        return FindFonts({});
    } catch (const RenderError&) {
        return std::nullopt;
    }
}

// The game's own faces hold the characters it shows, not every one a
// player's name may have: 髙 (of 髙橋) is outside JIS X 0208, so outside
// them. A text with it is drawn whole with the fallback face, exactly as the
// whole family draws it; without a fallback it is drawn with the faces'
// empty box.
TEST(TextCache, ATextWithACharacterOutsideTheGamesFacesIsDrawnWithTheFallback) {
    const FontFiles shipped = FindFonts({kBuildFonts});
    ASSERT_EQ(shipped.regular, kBuildFonts + "/" + kRegularFontFile);
    const std::optional<FontFiles> whole = WholeFamily();
    if (!whole || shipped.fallbackRegular.empty()) {
        GTEST_SKIP() << "fontconfig finds no Noto Sans CJK JP here (fonts-noto-cjk)";
    }
    FontFiles alone = shipped;
    alone.fallbackRegular.clear();
    alone.fallbackBold.clear();

    TextCache withFallback(shipped);
    TextCache withoutFallback(alone);
    TextCache fromTheWholeFamily(*whole);
    const std::string name = "髙橋";
    const std::vector<std::uint8_t> drawn = Coverage(withFallback, name);
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn, Coverage(fromTheWholeFamily, name));
    EXPECT_NE(drawn, Coverage(withoutFallback, name));
    // A text the faces hold is theirs, and draws as the whole family does.
    EXPECT_EQ(Coverage(withoutFallback, "名前を変更しました"),
              Coverage(fromTheWholeFamily, "名前を変更しました"));
}

// The game's faces come from the first folder that has them; with none,
// fontconfig's whole family is used and there is no fallback beyond it.
TEST(TextCache, TheFirstFolderWithTheGamesFacesIsUsed) {
    const FontFiles found = FindFonts({"/nonexistent/fonts", kBuildFonts});
    EXPECT_EQ(found.regular, kBuildFonts + "/" + kRegularFontFile);
    EXPECT_EQ(found.bold, kBuildFonts + "/" + kBoldFontFile);
    if (const std::optional<FontFiles> whole = WholeFamily()) {
        EXPECT_TRUE(whole->fallbackRegular.empty());
        EXPECT_NE(whole->regular.find("NotoSansCJK"), std::string::npos) << whole->regular;
    }
}

} // namespace
} // namespace platform
