// SPDX-License-Identifier: MIT
// The libraries of the web build, as built for wasm into the prefix, doing
// what the renderer asks of them: SDL2_ttf with freetype drawing the cut-down
// font, and SDL2_image's stb backend saving and loading PNG files.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace {

struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

int InkedPixels(SDL_Surface* surface) {
    Surface rgba(SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0));
    int inked = 0;
    for (int y = 0; y < rgba->h; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch;
        for (int x = 0; x < rgba->w; ++x) {
            inked += row[x * 4 + 3] > 128 ? 1 : 0;
        }
    }
    return inked;
}

// freetype's rasteriser sets a jump point for every glyph and jumps back to it
// when a large glyph overflows its cell pool: that runs only with wasm exceptions.
TEST(WebLibraries, TheFontSubsetDrawsTextAtSmallAndLargeSizes) {
    ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
    const char* text = "通信に失敗しました";
    for (int size : {12, 48, 400}) {
        TTF_Font* font = TTF_OpenFontIndex(TILEBACK_WEB_FONT, size, 0);
        ASSERT_NE(font, nullptr) << TTF_GetError();
        TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
        Surface drawn(TTF_RenderUTF8_Blended(font, text, SDL_Color{255, 255, 255, 255}));
        ASSERT_NE(drawn, nullptr) << TTF_GetError();
        // Nine full-width characters: about nine ems wide, each with some ink.
        EXPECT_GT(drawn->w, 8 * size) << size;
        EXPECT_GT(InkedPixels(drawn.get()), 9 * size * size / 50) << size;
        TTF_CloseFont(font);
    }
    TTF_Quit();
}

TEST(WebLibraries, APngSavedIsLoadedBackPixelForPixel) {
    Surface original(SDL_CreateRGBSurfaceWithFormat(0, 5, 3, 32, SDL_PIXELFORMAT_RGBA32));
    ASSERT_NE(original, nullptr) << SDL_GetError();
    for (int y = 0; y < original->h; ++y) {
        auto* row = static_cast<std::uint8_t*>(original->pixels) + y * original->pitch;
        for (int x = 0; x < original->w; ++x) {
            const std::uint8_t pixel[4] = {static_cast<std::uint8_t>(40 * x),
                                           static_cast<std::uint8_t>(90 * y),
                                           static_cast<std::uint8_t>(7 * x + y), 255};
            std::copy(pixel, pixel + 4, row + x * 4);
        }
    }
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("tileback-web-png-" + std::to_string(::getpid()) + ".png"))
                                 .string();
    ASSERT_EQ(IMG_SavePNG(original.get(), path.c_str()), 0) << IMG_GetError();
    Surface loaded(IMG_Load(path.c_str()));
    std::filesystem::remove(path);
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    Surface rgba(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
    ASSERT_EQ(rgba->w, original->w);
    ASSERT_EQ(rgba->h, original->h);
    for (int y = 0; y < rgba->h; ++y) {
        const auto* a = static_cast<const std::uint8_t*>(original->pixels) + y * original->pitch;
        const auto* b = static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch;
        EXPECT_TRUE(std::equal(a, a + 4 * rgba->w, b)) << "row " << y;
    }
}

} // namespace
