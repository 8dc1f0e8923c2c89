// SPDX-License-Identifier: MIT
#include "platform/render/TextCache.h"

#include "platform/render/RenderError.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>

namespace platform {

// Turns strings into rectangles of shared coverage pages and hands out pointers to where each one
// sits. Get looks a text up by its key; on a miss it picks a face, has SDL_ttf render the text and
// passes the surface to Store, which packs it into a page and fills in the entry's coordinates.
// The measuring methods use the same faces and keep their results in maps of their own. A face has
// one current size, so it must be fetched again through Font before use at a given size. EndFrame
// advances the counter that stamps entries and drops stale ones, which ends the life of pointers
// to them.
TextCache::TextCache(FontFiles files) : files_(std::move(files)) {
    if (!TTF_WasInit() && TTF_Init() != 0) {
        throw RenderError(std::string("SDL_ttf cannot start: ") + TTF_GetError());
    }
    // Open the regular face now, so a broken font file shows at start-up.
    Font(32, false);
}

TextCache::~TextCache() {
    for (auto& weights : faces_) {
        for (TTF_Font* face : weights) {
            if (face) {
                TTF_CloseFont(face);
            }
        }
    }
}

// The pointer for a weight stays the same from call to call, but its size is that of the latest
// call: after Font(32, false) and then Font(20, false), both callers hold a face of 20 pixels.
TTF_Font* TextCache::Font(int pixelSize, bool bold, bool fallback) {
    const int w = bold ? 1 : 0;
    const int f = fallback ? 1 : 0;
    TTF_Font*& face = faces_[f][w];
    if (!face) {
        const std::string& file = fallback ? (bold ? files_.fallbackBold : files_.fallbackRegular)
                                           : (bold ? files_.bold : files_.regular);
        const int index = fallback ? (bold ? files_.fallbackBoldIndex : files_.fallbackRegularIndex)
                                   : (bold ? files_.boldIndex : files_.regularIndex);
        // A failed open leaves the slot null, so the next call tries the file again.
        face = TTF_OpenFontIndex(file.c_str(), pixelSize, index);
        if (!face) {
            throw RenderError("cannot open font " + file + ": " + TTF_GetError());
        }
        TTF_SetFontHinting(face, TTF_HINTING_LIGHT);
        faceSizes_[f][w] = pixelSize;
    } else if (faceSizes_[f][w] != pixelSize) {
        // Resizing throws away the glyphs SDL_ttf has cached for the face, so it is done only when
        // the size differs. The new size is recorded after success, so a failed resize is tried
        // again.
        if (TTF_SetFontSize(face, pixelSize) != 0) {
            throw RenderError(std::string("cannot size the font: ") + TTF_GetError());
        }
        faceSizes_[f][w] = pixelSize;
    }
    return face;
}

// The first character missing from the weight's own face settles the choice for the whole text.
// Without a fallback file the scan is skipped, as it could not change the result.
TTF_Font* TextCache::FontFor(std::string_view text, int pixelSize, bool bold) {
    TTF_Font* own = Font(pixelSize, bold);
    if ((bold ? files_.fallbackBold : files_.fallbackRegular).empty()) {
        return own;
    }
    // The text's characters, read from its UTF-8 (SDL_ttf draws a byte it
    // cannot read as U+FFFD, which the game's faces have).
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length and the top bits of the code. For the bytes C3 A9 the
        // length is 2, the mask 0x1F leaves 3, and (3 << 6) | 0x29 gives 0xE9.
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        Uint32 code = length == 1 ? lead : lead & (0x3Fu >> (length - 1));
        // The bound on i + k keeps a sequence cut off at the end of the text from being read past
        // it.
        for (std::size_t k = 1; k < length && i + k < text.size(); ++k) {
            code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3Fu);
        }
        i += length;
        // Control characters are passed over, or a line feed without a glyph could send a whole
        // text to the fallback.
        if (code >= 0x20 && !TTF_GlyphIsProvided32(own, code)) {
            return Font(pixelSize, bold, true);
        }
    }
    return own;
}

// Also returns null when rendering or storing fails; nothing is kept then, so the next call tries
// again. Entries are map nodes, so a returned pointer survives the adding of other texts.
const TextCache::Entry* TextCache::Get(const std::string& text, int pixelSize, bool bold,
                                       int wrapWidth, float alignX) {
    if (text.empty() || pixelSize <= 0) {
        return nullptr;
    }
    // Alignment is folded into three classes, so 0.3 and 0.5 share one entry.
    const int align = alignX < 0.25f ? 0 : alignX > 0.75f ? 2 : 1;
    // Looked up every frame for every text shown: the text is not copied
    // unless it is new.
    const KeyView view{text, pixelSize, bold, std::max(0, wrapWidth), align};
    if (auto it = entries_.find(view); it != entries_.end()) {
        it->second.lastUsed = frame_;
        return &it->second;
    }
    // The fields must be normalised exactly as in the view above, or the stored entry would not be
    // found again.
    Key key{text, pixelSize, bold, std::max(0, wrapWidth), align};
    TTF_Font* font = FontFor(text, pixelSize, bold);
    // Alignment is state of the shared face, left over from the last text rendered, so it is set
    // before each rendering.
    TTF_SetFontWrappedAlign(font, align == 0   ? TTF_WRAPPED_ALIGN_LEFT
                                  : align == 2 ? TTF_WRAPPED_ALIGN_RIGHT
                                               : TTF_WRAPPED_ALIGN_CENTER);
    const SDL_Color white{255, 255, 255, 255};
    SDL_Surface* surface = TTF_RenderUTF8_Blended_Wrapped(
        font, text.c_str(), white, static_cast<Uint32>(std::max(0, wrapWidth)));
    if (!surface) {
        return nullptr;
    }
    Entry entry;
    // The text's own size, without the frame that Store adds; Store needs both values for the
    // coordinates.
    entry.width = surface->w;
    entry.height = surface->h;
    entry.lastUsed = frame_;
    const bool stored = Store(surface, entry);
    SDL_FreeSurface(surface);
    if (!stored) {
        return nullptr;
    }
    return &entries_.emplace(std::move(key), entry).first->second;
}

// Returns false, with no page touched, when the conversion fails. The caller still owns `text`
// afterwards.
bool TextCache::Store(SDL_Surface* text, Entry& entry) {
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(text, SDL_PIXELFORMAT_ABGR8888, 0);
    if (!rgba) {
        return false;
    }
    // The text's coverage (its alpha: the ink is white) with a one-pixel
    // frame repeating its edge, so that sampling at its border sees what a
    // texture of its own would show.
    const int w = rgba->w + 2;
    const int h = rgba->h + 2;
    std::vector<Uint8> framed(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y) {
        const int sy = std::clamp(y - 1, 0, rgba->h - 1);
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(rgba->pixels) +
                                                          sy * rgba->pitch);
        for (int x = 0; x < w; ++x) {
            // Alpha is the top byte of an ABGR8888 pixel value. For a text 3 pixels wide, x runs
            // from 0 to 4 and reads columns 0, 0, 1, 2, 2.
            framed[static_cast<std::size_t>(y * w + x)] =
                static_cast<Uint8>(row[std::clamp(x - 1, 0, rgba->w - 1)] >> 24);
        }
    }
    SDL_FreeSurface(rgba);

    constexpr int kPageWidth = 1024;
    constexpr int kPageHeight = 512;
    Page* page = nullptr;
    Page::Shelf* shelf = nullptr;
    for (Page& p : pages_) {
        if (w > p.width || h > p.height) {
            continue;
        }
        // The first shelf that fits is taken: one 40 high accepts framed texts 30 to 40 high.
        for (Page::Shelf& s : p.shelves) {
            // A shelf takes texts of its height down to three quarters of it.
            if (h <= s.height && h * 4 >= s.height * 3 && s.x + w <= p.width) {
                page = &p;
                shelf = &s;
                break;
            }
        }
        if (!shelf) {
            const int bottom = p.shelves.empty() ? 0 : p.shelves.back().y + p.shelves.back().height;
            if (bottom + h <= p.height) {
                p.shelves.push_back({bottom, h, 0});
                page = &p;
                // Taken after the push, which may move the shelves in memory.
                shelf = &p.shelves.back();
            }
        }
        if (shelf) {
            break;
        }
    }
    if (!shelf) {
        // A text larger than a page gets a page of its own size.
        Page fresh;
        fresh.width = std::max(kPageWidth, w);
        fresh.height = std::max(kPageHeight, h);
        fresh.texture =
            std::make_unique<RasterTexture>(RasterTexture::Coverage(fresh.width, fresh.height));
        fresh.shelves.push_back({0, h, 0});
        // Growing the vector moves the pages but not their textures, which are held by pointer, so
        // the texture pointers in existing entries stay valid.
        pages_.push_back(std::move(fresh));
        page = &pages_.back();
        shelf = &page->shelves.back();
    }
    const SDL_Rect at{shelf->x, shelf->y, w, h};
    RasterTexture::Level& pixels = page->texture->Top();
    for (int y = 0; y < h; ++y) {
        std::copy_n(framed.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w), w,
                    pixels.coverage.data() +
                        static_cast<std::size_t>(at.y + y) * static_cast<std::size_t>(page->width) +
                        static_cast<std::size_t>(at.x));
    }
    // Space is handed out rightwards only; a dropped text's place is not reused until its whole
    // page is empty.
    shelf->x += w;
    ++page->live;
    const float pw = static_cast<float>(page->width);
    const float ph = static_cast<float>(page->height);
    entry.texture = page->texture.get();
    // The coordinates leave out the frame. A text 50 wide placed at x 100 of a 1024 page takes 52
    // columns and gets u from 101/1024 to 151/1024.
    entry.u0 = static_cast<float>(at.x + 1) / pw;
    entry.v0 = static_cast<float>(at.y + 1) / ph;
    entry.u1 = static_cast<float>(at.x + 1 + entry.width) / pw;
    entry.v1 = static_cast<float>(at.y + 1 + entry.height) / ph;
    return true;
}

TextCache::Page* TextCache::PageAt(const RasterTexture* texture) {
    for (Page& page : pages_) {
        if (page.texture.get() == texture) {
            return &page;
        }
    }
    return nullptr;
}

// Only the page's count is updated here; the caller erases the entry.
void TextCache::Drop(const Entry& entry) {
    Page* page = PageAt(entry.texture);
    if (page && --page->live == 0) {
        // Emptied: filled again from the top, so its texels will hold other texts.
        page->shelves.clear();
        page->texture->Rewritten();
    }
}

// Widths are kept by last line, so texts ending alike share one: "ab\ncd" is looked up as "cd",
// and a text ending in a line feed gives 0.
int TextCache::LastLineWidth(const std::string& text, int pixelSize, bool bold) {
    if (pixelSize <= 0) {
        return 0;
    }
    const std::size_t nl = text.rfind('\n');
    std::string line = nl == std::string::npos ? text : text.substr(nl + 1);
    if (line.empty()) {
        return 0;
    }
    auto key = std::make_tuple(std::move(line), pixelSize, bold);
    if (auto it = lineWidths_.find(key); it != lineWidths_.end()) {
        return it->second;
    }
    int w = 0;
    int h = 0;
    if (TTF_SizeUTF8(FontFor(std::get<0>(key), pixelSize, bold), std::get<0>(key).c_str(), &w,
                     &h) != 0) {
        return 0;
    }
    lineWidths_.emplace(std::move(key), w);
    return w;
}

int TextCache::LineHeight(int pixelSize, bool bold) {
    if (pixelSize <= 0) {
        return 0;
    }
    const auto key = std::make_pair(pixelSize, bold);
    if (auto it = lineHeights_.find(key); it != lineHeights_.end()) {
        return it->second;
    }
    const int h = TTF_FontHeight(Font(pixelSize, bold));
    lineHeights_.emplace(key, h);
    return h;
}

void TextCache::EndFrame() {
    ++frame_;
    // Texts animated through many strings (a counting score) must not pile up.
    constexpr std::int64_t kKeepFrames = 120;
    // Widths carry no stamp of their last use, so the whole map is emptied and those still needed
    // are measured again.
    if (lineWidths_.size() > 256) {
        lineWidths_.clear();
    }
    // Up to 256 entries stay however old they are. Above that, a text last used at frame 10 goes
    // once the counter reaches 131, while recent ones stay even if the count remains over the
    // limit.
    if (entries_.size() > 256) {
        for (auto it = entries_.begin(); it != entries_.end();) {
            if (frame_ - it->second.lastUsed > kKeepFrames) {
                // Drop reads the entry, so it must come before the erase.
                Drop(it->second);
                it = entries_.erase(it);
            } else {
                ++it;
            }
        }
    }
}

} // namespace platform
