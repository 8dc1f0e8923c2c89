#include "platform/render/Renderer.h"

#include "platform/render/DrawBatch.h"
#include "platform/render/LeakCheckPause.h"
#include "platform/render/RenderAssets.h"
#include "platform/render/RenderError.h"
#include "platform/render/RenderPass.h"
#include "platform/render/Window.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>

namespace platform {

namespace {

// Changes smaller than this many pixels are drawn on the calling thread:
// waking the others would cost more than it saves.
constexpr long long kDrawAlone = 96 * 1024;
// Frames of more bytes than this are read back by all the threads.
constexpr std::size_t kCopyAlone = 4u << 20;

} // namespace

Renderer::Renderer(const RendererOptions& options)
    : options_(options),
      workers_(options.threads > 0 ? options.threads : RenderWorkers::ForThisMachine()) {
    const LeakCheckPause pause;
    if (!options.headless) {
        window_ = std::make_unique<Window>(options.title, options.width, options.height);
    }
    const Vec2 size = DrawableSize();
    frame_.Resize(static_cast<int>(size.x), static_cast<int>(size.y));
    unshown_.Reset(frame_.Width(), frame_.Height());
    unshown_.AddAll();
    assets_ = std::make_unique<RenderAssets>(options.assetDir);
}

Renderer::~Renderer() {
    const LeakCheckPause pause;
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

void Renderer::ToggleFullscreen() {
    if (window_) {
        window_->ToggleFullscreen();
    }
}

TextCache& Renderer::Texts() {
    return assets_->Texts();
}

void Renderer::Draw(Engine& engine) {
    const LeakCheckPause pause;
    const Vec2 size = DrawableSize();
    const int width = static_cast<int>(size.x);
    const int height = static_cast<int>(size.y);
    if (width != frame_.Width() || height != frame_.Height()) {
        frame_.Resize(width, height);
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
    DrawParts(frame_, rects);
    pixelsDrawn_ = changed_.Area();
    for (const PixelRect& r : rects) {
        unshown_.Add(r);
    }
    if (options_.checkChanges) {
        check_.Resize(width, height);
        DrawParts(check_, {frame_.Whole()});
        const std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
        if (!std::equal(frame_.Pixels(), frame_.Pixels() + n, check_.Pixels())) {
            ++checkFailures_;
        }
    }
    assets_->EndFrame();
}

void Renderer::DrawParts(Raster& target, const std::vector<PixelRect>& rects) {
    long long area = 0;
    for (const PixelRect& r : rects) {
        area += r.Area();
    }
    const int threads = workers_.Threads();
    if (threads == 1 || area < kDrawAlone) {
        for (const PixelRect& r : rects) {
            list_.Rasterise(target, r);
        }
        return;
    }
    // Bands of about an eighth of a thread's share, so that threads that
    // finish early take over from those with the busier rows, and small
    // enough that a band's pixels stay in the core's cache between its
    // clearing and its shapes.
    const long long share = std::clamp<long long>(area / (threads * 8), 16 * 1024, 64 * 1024);
    jobs_.clear();
    for (const PixelRect& r : rects) {
        const int rows = static_cast<int>(
            std::clamp<long long>((share + r.Width() - 1) / r.Width(), 4, r.Height()));
        for (int y = r.y0; y < r.y1; y += rows) {
            jobs_.push_back({r.x0, y, r.x1, std::min(r.y1, y + rows)});
        }
    }
    workers_.Run(static_cast<int>(jobs_.size()),
                 [&](int i) { list_.Rasterise(target, jobs_[static_cast<std::size_t>(i)]); });
}

void Renderer::Present() {
    if (window_) {
        const LeakCheckPause pause;
        if (options_.vsync) {
            window_->Pace();
        }
        window_->Show(frame_, unshown_.Rects(), workers_);
    }
    unshown_.Reset(frame_.Width(), frame_.Height());
}

Picture Renderer::ReadPixels() const {
    Picture pic;
    pic.width = frame_.Width();
    pic.height = frame_.Height();
    const std::size_t rowBytes = static_cast<std::size_t>(pic.width) * 4u;
    pic.rgba.resize(rowBytes * static_cast<std::size_t>(pic.height));
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(frame_.Pixels());
    // A large frame is copied in bands, one a thread: a copy of tens of
    // megabytes is held up by memory, which several cores reach faster.
    const int threads = workers_.Threads();
    const int bands = pic.rgba.size() < kCopyAlone ? 1 : threads;
    const int rows = (pic.height + bands - 1) / std::max(1, bands);
    workers_.Run(bands, [&](int i) {
        const std::size_t y0 = static_cast<std::size_t>(std::min(pic.height, i * rows));
        const std::size_t y1 = static_cast<std::size_t>(std::min(pic.height, (i + 1) * rows));
        std::copy(bytes + y0 * rowBytes, bytes + y1 * rowBytes, pic.rgba.data() + y0 * rowBytes);
    });
    return pic;
}

void Renderer::SavePng(const std::string& path) const {
    const LeakCheckPause pause;
    // The frame's pixels are already in the byte order of PNG's RGBA.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint32_t*>(frame_.Pixels()), frame_.Width(), frame_.Height(), 32,
        frame_.Width() * 4, SDL_PIXELFORMAT_ABGR8888);
    if (!surface) {
        throw RenderError(std::string("cannot make a screenshot: ") + SDL_GetError());
    }
    const int rc = IMG_SavePNG(surface, path.c_str());
    SDL_FreeSurface(surface);
    if (rc != 0) {
        throw RenderError("cannot save screenshot " + path + ": " + IMG_GetError());
    }
}

} // namespace platform
