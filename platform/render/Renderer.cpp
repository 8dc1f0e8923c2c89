#include "platform/render/Renderer.h"

#include "platform/render/DrawBatch.h"
#include "platform/render/LeakCheckPause.h"
#include "platform/render/RenderAssets.h"
#include "platform/render/RenderError.h"
#include "platform/render/RenderPass.h"
#include "platform/render/Window.h"

#include <SDL.h>
#include <SDL_image.h>

namespace platform {

Renderer::Renderer(const RendererOptions& options) : options_(options) {
    const LeakCheckPause pause;
    if (!options.headless) {
        window_ = std::make_unique<Window>(options.title, options.width, options.height);
    }
    const Vec2 size = DrawableSize();
    frame_.Resize(static_cast<int>(size.x), static_cast<int>(size.y));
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
    frame_.Resize(static_cast<int>(size.x), static_cast<int>(size.y));
    list_.Reset(frame_.Width(), frame_.Height());
    DrawBatch batch(list_, *assets_);
    for (const auto& pass : passes_) {
        pass->Record(engine, batch);
    }
    list_.Rasterise(frame_, frame_.Whole());
    assets_->EndFrame();
}

void Renderer::Present() {
    if (!window_) {
        return;
    }
    const LeakCheckPause pause;
    if (options_.vsync) {
        window_->Pace();
    }
    window_->Show(frame_);
}

Picture Renderer::ReadPixels() const {
    Picture pic;
    pic.width = frame_.Width();
    pic.height = frame_.Height();
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(frame_.Pixels());
    pic.rgba.assign(bytes, bytes + static_cast<std::size_t>(pic.width) *
                                       static_cast<std::size_t>(pic.height) * 4u);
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
