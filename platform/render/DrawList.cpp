// SPDX-License-Identifier: MIT
#include "platform/render/DrawList.h"

#include "platform/render/Raster.h"
#include "platform/render/RasterSpans.h"

#include <algorithm>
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

// What tells a kept coverage from others, hashed.
std::uint64_t ShapeHash(const RasterTexture::Level* level, int width,
                        const std::vector<std::int32_t>& points) {
    std::uint64_t h = Mix(0x13198A2E03707344ull, reinterpret_cast<std::uintptr_t>(level));
    h = Mix(h, static_cast<std::uint32_t>(width) |
                   static_cast<std::uint64_t>(static_cast<std::uint32_t>(points.size())) << 32);
    std::size_t i = 0;
    for (; i + 2 <= points.size(); i += 2) {
        h = Mix(h, static_cast<std::uint32_t>(points[i]) |
                       static_cast<std::uint64_t>(static_cast<std::uint32_t>(points[i + 1])) << 32);
    }
    if (i < points.size()) {
        h = Mix(h, static_cast<std::uint32_t>(points[i]));
    }
    return h;
}

// Where the last frame had what this frame has at `place` in its order: at
// that place, or a few places off (where something came or went before
// it). Each frame like the last finds everything at its own place.
template <class Vector, class Same> auto* FindNear(Vector& before, std::size_t place, Same same) {
    constexpr std::size_t kReach = 16;
    const std::size_t from = place > kReach ? place - kReach : 0;
    const std::size_t to = std::min(before.size(), place + kReach + 1);
    for (std::size_t d = 0; d <= kReach; ++d) {
        for (const std::size_t i : {place + d, place - d}) {
            if (i >= from && i < to && same(before[i])) {
                return &before[i];
            }
        }
    }
    return static_cast<decltype(&before[0])>(nullptr);
}

} // namespace

bool DrawList::CoverageKey::operator==(const CoverageKey& o) const {
    return std::memcmp(this, &o, sizeof(CoverageKey)) == 0;
}

bool DrawList::Made::Input::operator==(const Input& o) const {
    static_assert(sizeof(Input) == 2 * sizeof(std::uint64_t) + sizeof(PixelRect) +
                                       6 * sizeof(RasterVertex) + 6 * sizeof(int),
                  "no padding: inputs are compared bit for bit");
    return std::memcmp(this, &o, sizeof(Input)) == 0;
}

const DrawList::Made* DrawList::MadeBefore(const Made::Input& input, std::size_t place) const {
    return FindNear(madeBefore_, place, [&](const Made& m) { return m.input == input; });
}

void DrawList::Reset(int width, int height) {
    width_ = width;
    height_ = height;
    background_ = {0, 0, 0, 255};
    commands_.clear();
    // The last frame's quads may be made again from what they made.
    trianglesBefore_.swap(triangles_);
    triangles_.clear();
    rectsBefore_.swap(rects_);
    rects_.clear();
    madeBefore_.swap(made_);
    made_.clear();
    // What the last frame had may be used again; what the one before left
    // unused goes.
    keptBefore_.swap(kept_);
    kept_.clear();
    for (auto it = shapes_.begin(); it != shapes_.end();) {
        if (it->second.use_count() == 1) {
            keptBytes_ -= BytesOf(it->second->coverage);
            it = shapes_.erase(it);
        } else {
            ++it;
        }
    }
}

void DrawList::Keep(RasterRect& rect) {
    const PixelRect area = rect.pixels.Intersect(Whole());
    if (area.Empty() || area.Area() > kMostKeptPixels) {
        return;
    }
    const CoverageKey key{rect.level, area,    rect.left, rect.top,
                          rect.u0,    rect.v0, rect.du,   rect.dv};
    // The last frame's rectangle at this place; one that moved further in
    // the order is taken for new, and found at its place the frame after.
    const Kept* before =
        FindNear(keptBefore_, kept_.size(), [&](const Kept& k) { return k.key == key; });
    Kept& now = kept_.emplace_back(Kept{key, nullptr});
    auto use = [&](std::shared_ptr<const Shape> shape) {
        rect.coverage = &shape->coverage;
        rect.coverageX = area.x0;
        rect.coverageY = area.y0;
        now.shape = std::move(shape);
    };
    if (before && before->shape) {
        use(before->shape);
        return;
    }
    RectCoverage::SampledPoints(rect, area, points_);
    const std::uint64_t hash = ShapeHash(rect.level, area.Width(), points_);
    for (auto [it, end] = shapes_.equal_range(hash); it != end; ++it) {
        const Shape& shape = *it->second;
        if (shape.level == rect.level && shape.coverage.width == area.Width() &&
            shape.points == points_) {
            use(it->second);
            return;
        }
    }
    if (!before) {
        return;
    }
    // Seen the frame before without coverage: it stays, so it is worth it.
    auto shape = std::make_shared<Shape>();
    shape->level = rect.level;
    shape->points = points_;
    shape->coverage.Make(rect, area);
    if (keptBytes_ + BytesOf(shape->coverage) > kMostKeptBytes) {
        return;
    }
    keptBytes_ += BytesOf(shape->coverage);
    shapes_.emplace(hash, shape);
    use(std::move(shape));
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
    if (indexCount == 6) {
        Made made{};
        made.input.texture = reinterpret_cast<std::uintptr_t>(texture);
        made.input.textureId = texture ? texture->Id() : 0;
        made.input.clip = clip;
        for (std::size_t i = 0; i < 6; ++i) {
            made.input.corners[i] = vertices[indices[i]];
            made.input.indices[i] = indices[i];
        }
        if (const Made* before = MadeBefore(made.input, made_.size())) {
            AddAgain(*before, command);
        } else {
            AddNew(texture, clip, vertices, indices, indexCount, command);
        }
        made.first = command.first;
        made.count = command.count;
        made.rect = command.rect;
        made.bounds = command.bounds;
        made_.push_back(made);
    } else {
        AddNew(texture, clip, vertices, indices, indexCount, command);
    }
    if (command.count > 0) {
        command.key = Key(texture, colour, clip, vertices, indices, indexCount);
        commands_.push_back(command);
    }
}

void DrawList::AddAgain(const Made& before, Command& command) {
    triangles_.insert(triangles_.end(), trianglesBefore_.begin() + before.first,
                      trianglesBefore_.begin() + before.first + before.count);
    command.count = before.count;
    command.bounds = before.bounds;
    if (before.rect >= 0) {
        RasterRect rect = rectsBefore_[static_cast<std::size_t>(before.rect)];
        rect.coverage = nullptr;
        KeepCoverage(rect);
        command.rect = static_cast<std::int32_t>(rects_.size());
        rects_.push_back(rect);
    }
}

void DrawList::KeepCoverage(RasterRect& rect) {
    // The coverage of a made shape's copy is worth keeping; a text's is
    // picked texel by texel already, and a text page may change.
    if (rect.level && !rect.exact && !rect.level->opaqueRuns.empty()) {
        Keep(rect);
    }
}

void DrawList::AddNew(RasterTexture* texture, PixelRect clip, const RasterVertex* vertices,
                      const int* indices, std::size_t indexCount, Command& command) {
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
        KeepCoverage(rect);
        command.rect = static_cast<std::int32_t>(rects_.size());
        rects_.push_back(rect);
    }
}

namespace {

// Sorts row spans [from, to) and joins those that overlap or touch.
void Join(std::vector<std::pair<int, int>>& spans) {
    std::sort(spans.begin(), spans.end());
    std::size_t kept = 0;
    for (const auto& s : spans) {
        if (kept > 0 && s.first <= spans[kept - 1].second) {
            spans[kept - 1].second = std::max(spans[kept - 1].second, s.second);
        } else {
            spans[kept++] = s;
        }
    }
    spans.resize(kept);
}

} // namespace

void DrawList::Rasterise(Raster& raster, PixelRect part) const {
    part = part.Intersect(Whole());
    if (part.Empty()) {
        return;
    }
    // What the clearing can leave out: the rows of the part that a plain
    // opaque rectangle covers from side to side (a background, a fade at
    // its end) are filled by it whatever was under them; and where one
    // covers the whole part, nothing drawn before it shows there.
    // The commands that reach the part are gathered on the way, so that
    // drawing them looks at no other.
    thread_local std::vector<std::pair<int, int>> covered;
    thread_local std::vector<std::pair<int, int>> reached;
    thread_local std::vector<std::uint32_t> here;
    covered.clear();
    reached.clear();
    here.clear();
    std::size_t first = 0;
    bool whole = false;
    for (std::size_t i = 0; i < commands_.size(); ++i) {
        const Command& c = commands_[i];
        if (!c.bounds.Intersects(part)) {
            continue;
        }
        here.push_back(static_cast<std::uint32_t>(i));
        const PixelRect b = c.bounds.Intersect(part);
        reached.push_back({b.y0, b.y1});
        if (c.rect < 0 || c.colour.a != 255) {
            continue;
        }
        const RasterRect& r = rects_[static_cast<std::size_t>(c.rect)];
        const PixelRect filled = r.pixels.Intersect(c.clip).Intersect(part);
        if (r.level || filled.Empty() || filled.x0 != part.x0 || filled.x1 != part.x1) {
            continue;
        }
        covered.push_back({filled.y0, filled.y1});
        if (filled.y0 == part.y0 && filled.y1 == part.y1) {
            first = here.size() - 1;
            whole = true;
        }
    }
    // Rows that nothing reaches are only cleared: in a frame larger than the
    // caches they are written past them (nothing reads them before the frame
    // is shown or read back, and a write that misses the caches would first
    // read the memory it overwrites).
    const bool stream = raster.LargerThanCaches();
    bool streamed = false;
    if (!whole) {
        Join(covered);
        Join(reached);
        auto inCovered = covered.begin();
        auto inReached = reached.begin();
        // Rows are cleared in runs, each of rows alike (streamed or not): a
        // run of whole rows is one stretch of memory, cleared as one.
        int runFrom = -1;
        bool runStreamed = false;
        auto endRun = [&](int y) {
            if (runFrom >= 0) {
                raster.Clear(background_, {part.x0, runFrom, part.x1, y}, runStreamed);
                streamed = streamed || runStreamed;
                runFrom = -1;
            }
        };
        for (int y = part.y0; y < part.y1; ++y) {
            while (inCovered != covered.end() && inCovered->second <= y) {
                ++inCovered;
            }
            if (inCovered != covered.end() && inCovered->first <= y) {
                endRun(y);
                y = inCovered->second - 1;
                continue;
            }
            while (inReached != reached.end() && inReached->second <= y) {
                ++inReached;
            }
            const bool alone = inReached == reached.end() || inReached->first > y;
            if (runFrom >= 0 && runStreamed != (stream && alone)) {
                endRun(y);
            }
            if (runFrom < 0) {
                runFrom = y;
                runStreamed = stream && alone;
            }
        }
        endRun(part.y1);
    }
    for (std::size_t h = first; h < here.size(); ++h) {
        const Command& c = commands_[here[h]];
        if (c.rect >= 0) {
            raster.Fill(rects_[static_cast<std::size_t>(c.rect)], c.colour, c.clip, part);
            continue;
        }
        const RasterTriangle* t = triangles_.data() + c.first;
        if (c.count == 2 && !c.texture) {
            raster.Fill(t[0], t[1], c.colour, c.clip, part);
            continue;
        }
        for (std::uint32_t k = 0; k < c.count; ++k) {
            raster.Fill(t[k], c.colour, c.clip, part);
        }
    }
    if (streamed) {
        raster::EndStreaming();
    }
}

} // namespace platform
