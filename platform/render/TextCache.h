// SPDX-License-Identifier: MIT
#pragma once

#include "platform/render/FontFiles.h"
#include "platform/render/Raster.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

struct SDL_Surface;
typedef struct _TTF_Font TTF_Font;

namespace platform {

// Rendered texts as coverage (drawing tints them), kept by string, pixel
// size, weight, wrap width and alignment, so a text drawn every frame is
// rendered once. Texts share a few large coverage pages rather than one
// allocation each. Entries unused for a while are dropped.
class TextCache {
public:
    struct Entry {
        // The page holding the text, and where: u0..u1, v0..v1 of the page.
        RasterTexture* texture = nullptr;
        float u0 = 0.0f, v0 = 0.0f, u1 = 1.0f, v1 = 1.0f;
        int width = 0;
        int height = 0;
        std::int64_t lastUsed = 0;
    };

    // Opens the regular face now and the bold one at its first use. A text
    // with a character the face lacks is drawn whole with the fallback face
    // of its weight, when `files` names one (opened at its first use). Throws
    // RenderError if a file cannot be opened.
    explicit TextCache(FontFiles files);
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;
    ~TextCache();

    // The texture of a text, or null for an empty one. `wrapWidth` 0 breaks
    // lines at '\n' only; `alignX` (0, 0.5, 1) aligns the lines.
    const Entry* Get(const std::string& text, int pixelSize, bool bold, int wrapWidth,
                     float alignX);
    // Width in pixels of the last line of the text.
    int LastLineWidth(const std::string& text, int pixelSize, bool bold);
    // Height in pixels of one line.
    int LineHeight(int pixelSize, bool bold);
    // Drops entries unused for a number of frames; call once a frame.
    void EndFrame();
    std::size_t Size() const { return entries_.size(); }

private:
    // A page filled shelf by shelf: rows of texts of about one height.
    struct Page {
        struct Shelf {
            int y = 0;
            int height = 0;
            int x = 0;
        };
        std::unique_ptr<RasterTexture> texture;
        int width = 0;
        int height = 0;
        std::vector<Shelf> shelves;
        int live = 0;
    };
    TTF_Font* Font(int pixelSize, bool bold, bool fallback = false);
    // The face to draw `text` with: the weight's own, or its fallback when
    // the own face lacks a character of the text and there is a fallback.
    TTF_Font* FontFor(std::string_view text, int pixelSize, bool bold);
    // Copies a rendered text into a page, framed by a copy of its own edge
    // so that filtering at its border sees what a texture of its own shows.
    bool Store(SDL_Surface* text, Entry& entry);
    Page* PageAt(const RasterTexture* texture);
    void Drop(const Entry& entry);

    using Key = std::tuple<std::string, int, bool, int, int>;
    // A key to look up with, without copying the text.
    using KeyView = std::tuple<std::string_view, int, bool, int, int>;
    // Orders keys and key views alike, so a view finds its key without a copy.
    struct KeyLess {
        using is_transparent = void;
        static KeyView View(const Key& k) {
            return {std::get<0>(k), std::get<1>(k), std::get<2>(k), std::get<3>(k), std::get<4>(k)};
        }
        static const KeyView& View(const KeyView& k) { return k; }
        template <class A, class B> bool operator()(const A& a, const B& b) const {
            return View(a) < View(b);
        }
    };
    FontFiles files_;
    // One face a weight (and one a weight for the fallback), set to each size
    // as it is needed: a face of the CJK collection holds megabytes of
    // tables, so one a size would multiply them. By [fallback][bold].
    TTF_Font* faces_[2][2] = {{nullptr, nullptr}, {nullptr, nullptr}};
    int faceSizes_[2][2] = {{0, 0}, {0, 0}};
    std::map<Key, Entry, KeyLess> entries_;
    std::vector<Page> pages_;
    // Measures asked every frame (a caret's place), kept so that they do not
    // switch the face's size back and forth.
    std::map<std::pair<int, bool>, int> lineHeights_;
    std::map<std::tuple<std::string, int, bool>, int> lineWidths_;
    std::int64_t frame_ = 0;
};

} // namespace platform
