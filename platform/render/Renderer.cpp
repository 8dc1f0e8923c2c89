#include "platform/render/Renderer.h"

#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/RenderError.h"
#include "platform/render/ShapeTextures.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextCache.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Text.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace platform {

namespace {

// fontconfig and the display's libraries keep allocations for the life of
// the process: leak checks of sanitizer builds look away while they start,
// and see our own code only.
struct LeakCheckPause {
#if defined(__SANITIZE_ADDRESS__)
    LeakCheckPause() {
        __lsan_disable();
    }
    ~LeakCheckPause() {
        __lsan_enable();
    }
#else
    ~LeakCheckPause() {}
#endif
};

Uint8 Channel(float v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

Rgba8 ToRgba(Color c) {
    return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)};
}

std::string SdlError(const char* what) {
    return std::string(what) + ": " + SDL_GetError();
}

// The largest copy of a shape's texture: a shape drawn larger than this on
// screen is still smooth, its edge a few pixels wide.
constexpr int kShapeTextureSize = 512;

} // namespace

// The shape being made: its corners and triangles, drawn at once in one
// colour with the texture chosen last.
struct Renderer::Batch {
    Raster* raster = nullptr;
    RasterTexture* texture = nullptr;
    std::vector<RasterVertex> vertices;
    std::vector<int> indices;

    // The texture of the shapes that follow.
    void Use(RasterTexture* t) { texture = t; }
    // Shapes of a plain colour follow.
    void UseSolid() { texture = nullptr; }
    void Draw(Rgba8 color) {
        raster->Triangles(texture, color, vertices.data(), indices.data(), indices.size());
        vertices.clear();
        indices.clear();
    }
    // A quad with corners top-left, top-right, bottom-right, bottom-left and
    // texture coordinates u0..u1, v0..v1.
    void Quad(const Vec2 (&p)[4], Rgba8 color, float u0 = 0.0f, float v0 = 0.0f, float u1 = 1.0f,
              float v1 = 1.0f) {
        vertices.push_back({p[0].x, p[0].y, u0, v0});
        vertices.push_back({p[1].x, p[1].y, u1, v0});
        vertices.push_back({p[2].x, p[2].y, u1, v1});
        vertices.push_back({p[3].x, p[3].y, u0, v1});
        indices.insert(indices.end(), {0, 1, 2, 0, 2, 3});
        Draw(color);
    }
    // A rectangle given by a mapping from its unit square (0,0 top left) to
    // pixels; rounded shapes are drawn in slices so corners keep their shape.
    // A side whose corners take the texture's own share of it (a square
    // tile's, a button's short side) stretches evenly and needs no slicing.
    template <class Map>
    void Shape(Map map, Rgba8 color, bool rounded, float cornerU, float cornerV) {
        constexpr float kEven = 1e-4f;
        const bool sliceU = rounded && std::abs(cornerU - kRoundedCorner) > kEven;
        const bool sliceV = rounded && std::abs(cornerV - kRoundedCorner) > kEven;
        const float sliced[4] = {0.0f, kRoundedCorner, 1.0f - kRoundedCorner, 1.0f};
        const float us[4] = {0.0f, cornerU, 1.0f - cornerU, 1.0f};
        const float vs[4] = {0.0f, cornerV, 1.0f - cornerV, 1.0f};
        const float even[2] = {0.0f, 1.0f};
        const int nu = sliceU ? 4 : 2;
        const int nv = sliceV ? 4 : 2;
        for (int j = 0; j < nv; ++j) {
            for (int i = 0; i < nu; ++i) {
                const float u = sliceU ? us[i] : even[i];
                const float v = sliceV ? vs[j] : even[j];
                const Vec2 p = map(u, v);
                vertices.push_back({p.x, p.y, sliceU ? sliced[i] : u, sliceV ? sliced[j] : v});
            }
        }
        for (int j = 0; j + 1 < nv; ++j) {
            for (int i = 0; i + 1 < nu; ++i) {
                const int a = j * nu + i;
                indices.insert(indices.end(), {a, a + 1, a + nu + 1, a, a + nu + 1, a + nu});
            }
        }
        Draw(color);
    }
};

Renderer::Renderer(const RendererOptions& options) : options_(options) {
    const LeakCheckPause pause;
    if (!options.headless) {
        SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            throw RenderError(SdlError("cannot open a display (no X server or Wayland session?"
                                       " set DISPLAY, run under xvfb-run from the Debian package "
                                       "xvfb, or use --headless)"));
        }
        // The window shows frames copied to its surface. X11 shows such a
        // surface itself, through shared memory: SDL must not put a GL driver
        // of its own behind it. Other drivers have no surface but that one.
        const char* driver = SDL_GetCurrentVideoDriver();
        if (driver && std::strcmp(driver, "x11") == 0) {
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        }
        window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                   SDL_WINDOWPOS_CENTERED, options.width, options.height,
                                   SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE);
        if (!window_) {
            const std::string message = SdlError("cannot open a window");
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            throw RenderError(message);
        }
        if (!SDL_GetWindowSurface(window_)) {
            const std::string message = SdlError("cannot draw into the window");
            SDL_DestroyWindow(window_);
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            throw RenderError(message);
        }
    }
    const Vec2 size = DrawableSize();
    frame_.Resize(static_cast<int>(size.x), static_cast<int>(size.y));
    shapes_.resize(static_cast<std::size_t>(Shape::Arrow) + 1);
    for (Shape s : {Shape::Rounded, Shape::Circle, Shape::Ring, Shape::Arrow}) {
        shapes_[static_cast<std::size_t>(s)] =
            std::make_unique<RasterTexture>(RasterTexture::CoverageLevels(
                kShapeTextureSize, [s](int side) { return MakeShapeCoverage(s, side); }));
    }
    try {
        texts_ = std::make_unique<TextCache>(FindFonts());
    } catch (...) {
        if (window_) {
            SDL_DestroyWindow(window_);
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
        throw;
    }
}

Renderer::~Renderer() {
    const LeakCheckPause pause;
    texts_.reset();
    if (window_) {
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

Vec2 Renderer::DrawableSize() const {
    if (!window_) {
        return {static_cast<float>(options_.width), static_cast<float>(options_.height)};
    }
    // The surface frames are copied to is the window's size in pixels.
    if (SDL_Surface* surface = SDL_GetWindowSurface(window_)) {
        return {static_cast<float>(surface->w), static_cast<float>(surface->h)};
    }
    int w = 0;
    int h = 0;
    SDL_GetWindowSizeInPixels(window_, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

Vec2 Renderer::PixelRatio() const {
    if (!window_) {
        return {1.0f, 1.0f};
    }
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    const Vec2 d = DrawableSize();
    return {w > 0 ? d.x / static_cast<float>(w) : 1.0f, h > 0 ? d.y / static_cast<float>(h) : 1.0f};
}

void Renderer::ToggleFullscreen() {
    if (!window_) {
        return;
    }
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

RasterTexture* Renderer::SpriteTexture(const std::string& file) {
    if (auto it = sprites_.find(file); it != sprites_.end()) {
        return it->second.get();
    }
    const std::string path = options_.assetDir + "/" + file;
    std::unique_ptr<RasterTexture> texture;
    SDL_Surface* loaded = IMG_Load(path.c_str());
    SDL_Surface* rgba =
        loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0) : nullptr;
    if (rgba) {
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(rgba->w) *
                                          static_cast<std::size_t>(rgba->h));
        for (int y = 0; y < rgba->h; ++y) {
            const auto* row = static_cast<const Uint8*>(rgba->pixels) +
                              static_cast<std::ptrdiff_t>(y) * rgba->pitch;
            std::memcpy(pixels.data() +
                            static_cast<std::size_t>(y) * static_cast<std::size_t>(rgba->w),
                        row, static_cast<std::size_t>(rgba->w) * 4u);
        }
        texture = std::make_unique<RasterTexture>(
            RasterTexture::Colour(rgba->w, rgba->h, std::move(pixels)));
        SDL_FreeSurface(rgba);
    } else {
        // Said once; the image then draws as its plain shape.
        SDL_Log("tileback: image %s cannot be loaded: %s", path.c_str(), IMG_GetError());
    }
    if (loaded) {
        SDL_FreeSurface(loaded);
    }
    return (sprites_[file] = std::move(texture)).get();
}

void Renderer::Draw(Engine& engine) {
    const LeakCheckPause pause;
    const Vec2 size = DrawableSize();
    frame_.Resize(static_cast<int>(size.x), static_cast<int>(size.y));
    LayoutCanvases(engine);
    Camera* camera = MainCamera(engine);
    const Rgba8 bg = ToRgba(camera ? camera->background : Color{0.0f, 0.0f, 0.0f, 1.0f});
    frame_.Clear({bg.r, bg.g, bg.b, 255});
    Batch batch;
    batch.raster = &frame_;
    DrawWorld(engine, batch);
    for (Canvas* canvas : CanvasesInDrawOrder(engine)) {
        for (const auto& child : canvas->Object().Children()) {
            DrawUiObject(*child, *canvas, batch);
        }
    }
    frame_.ClearClip();
    texts_->EndFrame();
}

void Renderer::Present() {
    if (!window_) {
        return;
    }
    const LeakCheckPause pause;
    if (options_.vsync) {
        Pace();
    }
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface || surface->w != frame_.Width() || surface->h != frame_.Height()) {
        // Resized since the frame was drawn: the next one fits.
        return;
    }
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
        return;
    }
    SDL_ConvertPixels(frame_.Width(), frame_.Height(), SDL_PIXELFORMAT_ABGR8888, frame_.Pixels(),
                      frame_.Width() * 4, surface->format->format, surface->pixels, surface->pitch);
    if (SDL_MUSTLOCK(surface)) {
        SDL_UnlockSurface(surface);
    }
    SDL_UpdateWindowSurface(window_);
}

void Renderer::Pace() {
    SDL_DisplayMode mode{};
    const int hz = SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0
                       ? mode.refresh_rate
                       : 60;
    const std::uint64_t frequency = SDL_GetPerformanceFrequency();
    const std::uint64_t interval = frequency / static_cast<std::uint64_t>(hz);
    std::uint64_t now = SDL_GetPerformanceCounter();
    if (now < nextShow_) {
        std::this_thread::sleep_for(
            std::chrono::nanoseconds((nextShow_ - now) * 1000000000ull / frequency));
        now = SDL_GetPerformanceCounter();
    }
    // A late frame starts the count again rather than hurrying the next ones.
    nextShow_ = now > nextShow_ + interval ? now + interval : nextShow_ + interval;
}

void Renderer::UseShape(Batch& batch, Shape shape) const {
    // The square texture is white all over: a square is a plain colour.
    if (shape == Shape::Square) {
        batch.UseSolid();
    } else {
        batch.Use(ShapeTexture(shape));
    }
}

void Renderer::DrawWorld(Engine& engine, Batch& batch) {
    Camera* camera = MainCamera(engine);
    if (!camera) {
        return;
    }
    struct Item {
        float z;
        int order;
        std::size_t index;
        Component* component;
    };
    std::vector<Item> items;
    auto visit = [&](GameObject& object) {
        for (const auto& c : object.Components()) {
            if (auto* s = dynamic_cast<SpriteRenderer*>(c.get())) {
                items.push_back({object.transform.Position().z, s->order, items.size(), s});
            } else if (auto* l = dynamic_cast<LineRenderer*>(c.get())) {
                const float z = (object.transform.TransformPoint(l->positions[0]).z +
                                 object.transform.TransformPoint(l->positions[1]).z) *
                                0.5f;
                items.push_back({z, l->order, items.size(), l});
            }
        }
    };
    std::vector<GameObject*> stack;
    auto walkScene = [&](const Scene& scene) {
        for (const auto& root : scene.Roots()) {
            if (root->GetComponent<Canvas>()) {
                continue;
            }
            stack.push_back(root.get());
        }
    };
    auto walk = [&](auto& self, GameObject& object) -> void {
        if (!object.ActiveSelf() || object.IsDestroyed()) {
            return;
        }
        visit(object);
        for (const auto& child : object.Children()) {
            self(self, *child);
        }
    };
    if (Scene* current = engine.scenes.Current()) {
        walkScene(*current);
    }
    walkScene(engine.scenes.Lasting());
    for (GameObject* root : stack) {
        walk(walk, *root);
    }
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.z != b.z) {
            return a.z > b.z;
        }
        return a.order < b.order;
    });

    const Vec2 screen = engine.screenSize;
    for (const Item& item : items) {
        const Transform& t = item.component->Object().transform;
        if (auto* s = dynamic_cast<SpriteRenderer*>(item.component)) {
            UseShape(batch, s->shape);
            const Vec2 half{s->size.x * 0.5f, s->size.y * 0.5f};
            auto map = [&](float u, float v) {
                return camera->WorldToScreen(
                    t.TransformPoint({-half.x + u * s->size.x, half.y - v * s->size.y, 0.0f}),
                    screen);
            };
            const Vec3 scale = t.LossyScale();
            const float w = std::abs(s->size.x * scale.x);
            const float h = std::abs(s->size.y * scale.y);
            const float r = std::min(w, h) * kRoundedCorner;
            batch.Shape(map, ToRgba(s->color), s->shape == Shape::Rounded, w > 0 ? r / w : 0.0f,
                        h > 0 ? r / h : 0.0f);
        } else if (auto* l = static_cast<LineRenderer*>(item.component)) {
            batch.UseSolid();
            const Vec3 a = t.TransformPoint(l->positions[0]);
            const Vec3 b = t.TransformPoint(l->positions[1]);
            const float dx = b.x - a.x;
            const float dy = b.y - a.y;
            const float len = std::hypot(dx, dy);
            if (len <= 0.0f) {
                continue;
            }
            const float nx = -dy / len;
            const float ny = dx / len;
            const float ha = l->startWidth * 0.5f;
            const float hb = l->endWidth * 0.5f;
            const Vec2 p[4] = {
                camera->WorldToScreen({a.x + nx * ha, a.y + ny * ha, a.z}, screen),
                camera->WorldToScreen({b.x + nx * hb, b.y + ny * hb, b.z}, screen),
                camera->WorldToScreen({b.x - nx * hb, b.y - ny * hb, b.z}, screen),
                camera->WorldToScreen({a.x - nx * ha, a.y - ny * ha, a.z}, screen),
            };
            batch.Quad(p, ToRgba(l->color));
        }
    }
}

void Renderer::DrawUiObject(GameObject& object, const Canvas& canvas, Batch& batch) {
    if (!object.ActiveSelf() || object.IsDestroyed()) {
        return;
    }
    const Transform& t = object.transform;
    auto* rect = object.GetComponent<RectTransform>();
    const Vec2 lo = rect ? rect->LocalMin() : Vec2{};
    const Vec2 size = rect ? rect->Size() : Vec2{};
    auto local = [&](float x, float y) {
        const Vec3 p = t.TransformPoint({x, y, 0.0f});
        return Vec2{p.x, p.y};
    };
    const float scale = canvas.ScaleFactor();
    for (const auto& c : object.Components()) {
        if (auto* image = dynamic_cast<Image*>(c.get())) {
            const Color color = image->DrawColor();
            if (color.a <= 0.0f || !rect) {
                continue;
            }
            RasterTexture* texture = image->sprite.empty() ? nullptr : SpriteTexture(image->sprite);
            const bool rounded = !texture && image->shape == Shape::Rounded;
            if (texture) {
                batch.Use(texture);
            } else {
                UseShape(batch, image->shape);
            }
            auto map = [&](float u, float v) {
                return local(lo.x + u * size.x, lo.y + (1.0f - v) * size.y);
            };
            // Panels keep small corners; buttons and badges get the tile's quarter.
            constexpr float kMaxUiCorner = 28.0f;
            const float r = std::min(std::min(std::abs(size.x), std::abs(size.y)) * kRoundedCorner,
                                     kMaxUiCorner);
            batch.Shape(map, ToRgba(color), rounded, size.x != 0 ? r / std::abs(size.x) : 0.0f,
                        size.y != 0 ? r / std::abs(size.y) : 0.0f);
        } else if (auto* text = dynamic_cast<Text*>(c.get())) {
            const Color color = text->DrawColor();
            if (color.a <= 0.0f || text->text.empty()) {
                continue;
            }
            const int px = static_cast<int>(std::lround(text->fontSize * scale));
            const int wrap = text->wrap ? static_cast<int>(size.x * scale) : 0;
            const TextCache::Entry* entry =
                texts_->Get(text->text, px, text->bold, wrap, text->AlignX());
            if (!entry) {
                continue;
            }
            const float w = static_cast<float>(entry->width) / scale;
            const float h = static_cast<float>(entry->height) / scale;
            const float x0 = lo.x + (size.x - w) * text->AlignX();
            const float y0 = lo.y + (size.y - h) * text->AlignY();
            batch.Use(entry->texture);
            const Vec2 p[4] = {local(x0, y0 + h), local(x0 + w, y0 + h), local(x0 + w, y0),
                               local(x0, y0)};
            batch.Quad(p, ToRgba(color), entry->u0, entry->v0, entry->u1, entry->v1);
        }
    }
    auto* scroll = object.GetComponent<ScrollView>();
    if (scroll && rect) {
        const auto corners = rect->ScreenCorners();
        float x0 = corners[0].x, x1 = corners[0].x, y0 = corners[0].y, y1 = corners[0].y;
        for (const Vec2& p : corners) {
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y);
            y1 = std::max(y1, p.y);
        }
        std::array<int, 4> clip{static_cast<int>(std::floor(x0)), static_cast<int>(std::floor(y0)),
                                static_cast<int>(std::ceil(x1 - std::floor(x0))),
                                static_cast<int>(std::ceil(y1 - std::floor(y0)))};
        if (!clips_.empty()) {
            const auto& outer = clips_.back();
            const int ax = std::max(clip[0], outer[0]);
            const int ay = std::max(clip[1], outer[1]);
            const int bx = std::min(clip[0] + clip[2], outer[0] + outer[2]);
            const int by = std::min(clip[1] + clip[3], outer[1] + outer[3]);
            clip = {ax, ay, std::max(0, bx - ax), std::max(0, by - ay)};
        }
        clips_.push_back(clip);
        frame_.SetClip(clip[0], clip[1], clip[2], clip[3]);
    }
    for (const auto& child : object.Children()) {
        DrawUiObject(*child, canvas, batch);
    }
    if (scroll && rect) {
        clips_.pop_back();
        if (clips_.empty()) {
            frame_.ClearClip();
        } else {
            frame_.SetClip(clips_.back()[0], clips_.back()[1], clips_.back()[2], clips_.back()[3]);
        }
    }
    // The caret of a focused input field, after its text.
    if (auto* field = object.GetComponent<InputField>();
        field && field->CaretVisible() && field->textComponent) {
        Text& text = *field->textComponent;
        auto* textRect = text.Object().GetComponent<RectTransform>();
        if (textRect) {
            const int px = static_cast<int>(std::lround(text.fontSize * scale));
            const std::string shown = field->DisplayText();
            const float w = static_cast<float>(texts_->LastLineWidth(shown, px, text.bold)) / scale;
            const float h = static_cast<float>(texts_->LineHeight(px, text.bold)) / scale;
            const Vec2 tlo = textRect->LocalMin();
            const Vec2 ts = textRect->Size();
            const float x = tlo.x + (ts.x - w) * text.AlignX() + w;
            const float y0 = tlo.y + (ts.y - h) * text.AlignY();
            const float caret = std::max(2.0f, text.fontSize * 0.06f);
            const Transform& tt = text.Object().transform;
            auto at = [&](float lx, float ly) {
                const Vec3 p = tt.TransformPoint({lx, ly, 0.0f});
                return Vec2{p.x, p.y};
            };
            batch.UseSolid();
            const Vec2 p[4] = {at(x, y0 + h), at(x + caret, y0 + h), at(x + caret, y0), at(x, y0)};
            batch.Quad(p, ToRgba(text.color));
        }
    }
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
        throw RenderError(SdlError("cannot make a screenshot"));
    }
    const int rc = IMG_SavePNG(surface, path.c_str());
    SDL_FreeSurface(surface);
    if (rc != 0) {
        throw RenderError("cannot save screenshot " + path + ": " + IMG_GetError());
    }
}

} // namespace platform
