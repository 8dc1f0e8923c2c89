#include "platform/render/DrawList.h"

#include "platform/render/Raster.h"

#include <cstring>

namespace platform {

namespace {

// Folds 64 bits into a running hash (a multiply and a shift a word: a few
// nanoseconds a command, and a change to any bit spreads to all of them).
inline std::uint64_t Mix(std::uint64_t hash, std::uint64_t word) {
    hash = (hash ^ word) * 0x9E3779B97F4A7C15ull;
    return hash ^ (hash >> 29);
}

std::uint64_t Key(const RasterTexture* texture, Rgba8 colour, PixelRect clip,
                  const RasterVertex* vertices, const int* indices, std::size_t indexCount) {
    std::uint64_t h = Mix(0x243F6A8885A308D3ull, texture ? texture->Id() : 0);
    h = Mix(h, PackRgba(colour));
    h = Mix(h, static_cast<std::uint32_t>(clip.x0) |
                   static_cast<std::uint64_t>(static_cast<std::uint32_t>(clip.y0)) << 32);
    h = Mix(h, static_cast<std::uint32_t>(clip.x1) |
                   static_cast<std::uint64_t>(static_cast<std::uint32_t>(clip.y1)) << 32);
    for (std::size_t i = 0; i < indexCount; ++i) {
        const RasterVertex& v = vertices[indices[i]];
        std::uint64_t words[2];
        static_assert(sizeof(RasterVertex) == sizeof(words));
        std::memcpy(words, &v, sizeof(words));
        h = Mix(Mix(h, words[0]), words[1]);
    }
    return h;
}

// A rectangle's coverage is kept only up to this many pixels, and the
// coverage kept for all only up to this many bytes: enough for every tile
// and button of a 4K screen, and never more than a few frames' worth.
constexpr long long kMostKeptPixels = 512 * 512;
constexpr std::size_t kMostKeptBytes = 16u << 20;

std::size_t BytesOf(const RectCoverage& c) {
    return c.cover.size() + c.spans.size() * sizeof(c.spans[0]);
}

} // namespace

bool DrawList::CoverageKey::operator==(const CoverageKey& o) const {
    return std::memcmp(this, &o, sizeof(CoverageKey)) == 0;
}

void DrawList::Reset(int width, int height) {
    width_ = width;
    height_ = height;
    background_ = {0, 0, 0, 255};
    commands_.clear();
    triangles_.clear();
    rects_.clear();
    // What the last frame had may be used again; what the one before left
    // unused goes.
    for (const Kept& k : keptBefore_) {
        if (k.coverage) {
            keptBytes_ -= BytesOf(*k.coverage);
        }
    }
    keptBefore_.swap(kept_);
    kept_.clear();
}

const RectCoverage* DrawList::Keep(const RasterRect& rect) {
    const PixelRect area = rect.pixels.Intersect(Whole());
    if (area.Empty() || area.Area() > kMostKeptPixels) {
        return nullptr;
    }
    const CoverageKey key{rect.level, area,    rect.left, rect.top,
                          rect.u0,    rect.v0, rect.du,   rect.dv};
    // The last frame's rectangle at this place, or a few places on either
    // side (where something came or went before it); one that moved further
    // in the order is taken for new, and found at its place the frame after.
    Kept* before = nullptr;
    const std::size_t place = kept_.size();
    constexpr std::size_t kReach = 16;
    const std::size_t from = place > kReach ? place - kReach : 0;
    const std::size_t to = std::min(keptBefore_.size(), place + kReach + 1);
    for (std::size_t d = 0; d <= kReach && !before; ++d) {
        for (const std::size_t i : {place + d, place - d}) {
            if (i >= from && i < to && keptBefore_[i].key == key) {
                before = &keptBefore_[i];
                break;
            }
        }
    }
    if (before && before->taken) {
        // The same rectangle twice in a frame: the first has it.
        before = nullptr;
    }
    Kept& now = kept_.emplace_back(Kept{key, nullptr, false});
    if (!before) {
        return nullptr;
    }
    before->taken = true;
    if (before->coverage) {
        now.coverage = std::move(before->coverage);
        return now.coverage.get();
    }
    // Seen the frame before without coverage: it stays, so it is worth it.
    auto coverage = std::make_unique<RectCoverage>();
    coverage->Make(rect, area);
    if (keptBytes_ + BytesOf(*coverage) > kMostKeptBytes) {
        return nullptr;
    }
    keptBytes_ += BytesOf(*coverage);
    now.coverage = std::move(coverage);
    return now.coverage.get();
}

void DrawList::Add(RasterTexture* texture, Rgba8 colour, PixelRect clip,
                   const RasterVertex* vertices, const int* indices, std::size_t indexCount) {
    clip = clip.Intersect(Whole());
    if (colour.a == 0 || clip.Empty()) {
        return;
    }
    Command command;
    command.texture = texture;
    command.colour = colour;
    command.clip = clip;
    command.first = static_cast<std::uint32_t>(triangles_.size());
    RasterTriangle triangle;
    for (std::size_t i = 0; i + 2 < indexCount; i += 3) {
        if (!RasterTriangle::Make(vertices[indices[i]], vertices[indices[i + 1]],
                                  vertices[indices[i + 2]], texture, triangle)) {
            continue;
        }
        const PixelRect reach = triangle.Bounds().Intersect(clip);
        if (reach.Empty()) {
            continue;
        }
        command.bounds = command.bounds.Union(reach);
        triangles_.push_back(triangle);
    }
    command.count = static_cast<std::uint32_t>(triangles_.size()) - command.first;
    RasterRect rect;
    if (indexCount == 6 && command.count == 2 &&
        RasterRect::Make(vertices, indices, triangles_.data() + command.first, rect)) {
        // The coverage of a made shape's copy is worth keeping; a text's
        // is picked texel by texel already, and a text page may change.
        if (rect.level && !rect.exact && !rect.level->opaqueRuns.empty()) {
            rect.coverage = Keep(rect);
        }
        command.rect = static_cast<std::int32_t>(rects_.size());
        rects_.push_back(rect);
    }
    if (command.count > 0) {
        command.key = Key(texture, colour, clip, vertices, indices, indexCount);
        commands_.push_back(command);
    }
}

void DrawList::Rasterise(Raster& raster, PixelRect part) const {
    part = part.Intersect(Whole());
    if (part.Empty()) {
        return;
    }
    raster.Clear(background_, part);
    for (const Command& c : commands_) {
        if (!c.bounds.Intersects(part)) {
            continue;
        }
        if (c.rect >= 0) {
            raster.Fill(rects_[static_cast<std::size_t>(c.rect)], c.colour, c.clip, part);
            continue;
        }
        const RasterTriangle* t = triangles_.data() + c.first;
        for (std::uint32_t i = 0; i < c.count; ++i) {
            raster.Fill(t[i], c.colour, c.clip, part);
        }
    }
}

} // namespace platform
