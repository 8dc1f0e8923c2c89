// SPDX-License-Identifier: MIT
#include "platform/render/Renderer.h"

#include "platform/render/DrawBatch.h"
#include "platform/render/RasterSpans.h"
#include "platform/render/RenderAssets.h"
#include "platform/render/RenderError.h"
#include "platform/render/RenderPass.h"
#include "platform/render/Window.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

// Pixels worth a thread of their own: drawing fewer costs less than waking
// one, so a frame's changes of a few tiles are drawn on the calling thread
// alone and only large ones bring in the others.
constexpr long long kPixelsAThread = 128 * 1024;
// Pixels of a band of rows drawn at once: their clearing and every shape
// over them stay in a core's own cache.
constexpr long long kPixelsABand = 64 * 1024;
// Pixels one thread draws in bands: fewer stay mostly in its caches from
// their clearing to their last shape anyway, and the bands' set-up (each
// shape's rows and columns worked out again for each band it crosses)
// would cost more than it saves.
constexpr long long kPixelsBandedAlone = 1024 * 1024;
// Bytes worth a thread of their own when a frame is read back.
constexpr std::size_t kBytesAThread = 1u << 20;

} // namespace

Renderer::Renderer(const RendererOptions& options)
    : options_(options),
      workers_(options.threads > 0 ? options.threads : RenderWorkers::ForThisMachine()) {
    if (!options.headless) {
        window_ = std::make_unique<Window>(options.title, options.width, options.height);
    }
    // The frame's pixels come with the first frame drawn: in a window they
    // are the window's surface, and a frame of its own would only add to the
    // peak of memory.
    assets_ = std::make_unique<RenderAssets>(options.assetDir, options.fontDirs);
}

Renderer::~Renderer() {
    passes_.clear();
    assets_.reset();
    window_.reset();
}

void Renderer::AddPass(std::unique_ptr<RenderPass> pass) {
    passes_.push_back(std::move(pass));
}

Vec2 Renderer::DrawableSize() const {
    if (!window_) {
        return {static_cast<float>(options_.width), static_cast<float>(options_.height)};
    }
    return window_->DrawableSize();
}

Vec2 Renderer::PixelRatio() const {
    return window_ ? window_->PixelRatio() : Vec2{1.0f, 1.0f};
}

void Renderer::ResizeWindow(int width, int height) {
    if (window_) {
        window_->Resize(width, height);
    }
}

void Renderer::SetShowHook(ShowHook hook) {
    if (window_) {
        window_->SetShowHook(std::move(hook));
    }
}

void Renderer::ToggleFullscreen() {
    if (window_) {
        window_->ToggleFullscreen();
    }
}

TextCache& Renderer::Texts() {
    return assets_->Texts();
}

void Renderer::Draw(Engine& engine) {
    DrawFrame(engine, nullptr);
}

void Renderer::Draw(Engine& engine, Picture& picture) {
    DrawFrame(engine, &picture);
}

void Renderer::DrawFrame(Engine& engine, Picture* into) {
    const Vec2 size = DrawableSize();
    const int width = static_cast<int>(size.x);
    const int height = static_cast<int>(size.y);
    // Drawn in the window's surface where the raster can draw into it (no
    // copy, half the memory to go through), else apart and copied; a frame
    // in new pixels is drawn whole.
    std::uint32_t* surface = nullptr;
    int stride = 0;
    Raster::Order order = Raster::Order::Rgba;
    bool fresh = false;
    if (window_ && window_->Surface(width, height, surface, stride, order)) {
        if (!frame_.Attached() || frame_.Pixels() != surface || frame_.Width() != width ||
            frame_.Height() != height || frame_.Stride() != stride) {
            frame_.Attach(surface, width, height, stride, order);
            fresh = true;
        }
    } else if (frame_.Attached() || width != frame_.Width() || height != frame_.Height()) {
        frame_.Resize(width, height);
        fresh = true;
    }
    if (fresh) {
        changes_.Forget();
        unshown_.Reset(width, height);
        unshown_.AddAll();
    }
    list_.Reset(width, height);
    DrawBatch batch(list_, *assets_);
    for (const auto& pass : passes_) {
        pass->Record(engine, batch);
    }
    changed_.Reset(width, height);
    if (options_.trackChanges) {
        changes_.Compare(list_, changed_);
    } else {
        changed_.AddAll();
    }
    const std::vector<PixelRect>& rects = changed_.Rects();
    const bool whole = changed_.Area() == static_cast<long long>(width) * height;
    if (into) {
        into->width = width;
        into->height = height;
        into->rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u);
    }
    DrawParts(frame_, rects, whole ? into : nullptr);
    if (into && !whole) {
        ReadPixels(*into);
    }
    pixelsDrawn_ = changed_.Area();
    for (const PixelRect& r : rects) {
        unshown_.Add(r);
    }
    if (options_.checkChanges) {
        check_.Resize(width, height, frame_.PixelOrder());
        stride = frame_.Stride();
        DrawParts(check_, {frame_.Whole()});
        for (int y = 0; y < height; ++y) {
            const std::uint32_t* got =
                frame_.Pixels() + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
            if (!std::equal(got, got + width,
                            check_.Pixels() +
                                static_cast<std::size_t>(y) * static_cast<std::size_t>(width))) {
                ++checkFailures_;
                break;
            }
        }
    }
    assets_->EndFrame();
}

void Renderer::CopyOut(PixelRect r, Picture& pic) const {
    const std::size_t width = static_cast<std::size_t>(pic.width);
    const bool swap = frame_.PixelOrder() == Raster::Order::Bgra;
    // Past the caches when large: nothing reads it back soon.
    const bool stream = pic.rgba.size() >= kBytesAThread;
    for (int y = r.y0; y < r.y1; ++y) {
        raster::CopyRow(
            reinterpret_cast<std::uint32_t*>(
                pic.rgba.data() +
                (static_cast<std::size_t>(y) * width + static_cast<std::size_t>(r.x0)) * 4u),
            frame_.Pixels() +
                static_cast<std::size_t>(y) * static_cast<std::size_t>(frame_.Stride()) + r.x0,
            r.Width(), swap, stream);
    }
    if (stream) {
        raster::EndStreaming();
    }
}

void Renderer::DrawParts(Raster& target, const std::vector<PixelRect>& rects, Picture* into) {
    long long area = 0;
    for (const PixelRect& r : rects) {
        area += r.Area();
    }
    const int threads =
        static_cast<int>(std::clamp<long long>(area / kPixelsAThread, 1, workers_.Threads()));
    auto draw = [&](const PixelRect& r) {
        list_.Rasterise(target, r);
        if (into) {
            CopyOut(r, *into);
        }
    };
    if (area <= (threads == 1 ? kPixelsBandedAlone : kPixelsABand)) {
        for (const PixelRect& r : rects) {
            draw(r);
        }
        return;
    }
    // Bands of about an eighth of a thread's share, so that threads that
    // finish early take over from those with the busier rows, and small
    // enough that a band's pixels stay in the core's cache between its
    // clearing and its shapes: on one thread too, where a frame larger than
    // the caches would otherwise go through memory once for its clearing
    // and again for every shape over it.
    const long long share = std::clamp<long long>(area / (threads * 8), 16 * 1024, kPixelsABand);
    jobs_.clear();
    for (const PixelRect& r : rects) {
        const int rows = static_cast<int>(
            std::clamp<long long>((share + r.Width() - 1) / r.Width(), 4, r.Height()));
        for (int y = r.y0; y < r.y1; y += rows) {
            jobs_.push_back({r.x0, y, r.x1, std::min(r.y1, y + rows)});
        }
    }
    workers_.Run(
        static_cast<int>(jobs_.size()), [&](int i) { draw(jobs_[static_cast<std::size_t>(i)]); },
        threads);
}

void Renderer::Present() {
    if (window_) {
        if (options_.vsync) {
            window_->Pace();
        }
        window_->Show(frame_, unshown_.Rects(), workers_);
    }
    unshown_.Reset(frame_.Width(), frame_.Height());
}

Picture Renderer::ReadPixels() const {
    Picture pic;
    ReadPixels(pic);
    return pic;
}

void Renderer::ReadPixels(Picture& pic) const {
    pic.width = frame_.Width();
    pic.height = frame_.Height();
    const std::size_t width = static_cast<std::size_t>(pic.width);
    pic.rgba.resize(width * 4u * static_cast<std::size_t>(pic.height));
    const bool swap = frame_.PixelOrder() == Raster::Order::Bgra;
    // A large frame is copied in bands, one a thread (a copy of tens of
    // megabytes is held up by memory, which several cores reach faster),
    // past the caches: nothing reads it back soon.
    const int bands = static_cast<int>(
        std::clamp<std::size_t>(pic.rgba.size() / kBytesAThread, 1, workers_.Threads()));
    const bool stream = pic.rgba.size() >= kBytesAThread;
    const int rows = (pic.height + bands - 1) / std::max(1, bands);
    workers_.Run(
        bands,
        [&](int i) {
            for (int y = i * rows; y < std::min(pic.height, (i + 1) * rows); ++y) {
                raster::CopyRow(reinterpret_cast<std::uint32_t*>(
                                    pic.rgba.data() + static_cast<std::size_t>(y) * width * 4u),
                                frame_.Pixels() + static_cast<std::size_t>(y) *
                                                      static_cast<std::size_t>(frame_.Stride()),
                                pic.width, swap, stream);
            }
            raster::EndStreaming();
        },
        bands);
}

} // namespace platform
