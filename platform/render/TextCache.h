#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>

struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace platform {

// The font files of the family "Noto Sans CJK JP" (collections, so each
// with the index of the family inside).
struct FontFiles {
    std::string regular;
    int regularIndex = 0;
    std::string bold;
    int boldIndex = 0;
};

// Asks fontconfig for "Noto Sans CJK JP" (regular and bold); throws
// RenderError naming the family and the package fonts-noto-cjk if it is missing.
FontFiles FindFonts();

// Rendered texts as textures, white on transparent (drawing tints them), kept
// by string, pixel size, weight, wrap width and alignment, so a text drawn
// every frame is rendered once. Entries unused for a while are dropped.
class TextCache {
public:
    struct Entry {
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
        std::int64_t lastUsed = 0;
    };

    // Opens nothing yet; fonts open at their first use. Throws RenderError
    // if the files cannot be opened.
    TextCache(SDL_Renderer* renderer, FontFiles files);
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;
    ~TextCache();

    // The texture of a text, or null for an empty one. `wrapWidth` 0 breaks
    // lines at '\n' only; `alignX` (0, 0.5, 1) aligns the lines.
    const Entry* Get(const std::string& text, int pixelSize, bool bold, int wrapWidth, float alignX);
    // Width in pixels of the last line of the text.
    int LastLineWidth(const std::string& text, int pixelSize, bool bold);
    // Height in pixels of one line.
    int LineHeight(int pixelSize, bool bold);
    // Drops entries unused for a number of frames; call once a frame.
    void EndFrame();
    std::size_t Size() const { return entries_.size(); }

private:
    TTF_Font* Font(int pixelSize, bool bold);

    using Key = std::tuple<std::string, int, bool, int, int>;
    SDL_Renderer* renderer_;
    FontFiles files_;
    std::map<std::pair<int, bool>, TTF_Font*> fonts_;
    std::map<Key, Entry> entries_;
    std::int64_t frame_ = 0;
};

} // namespace platform
