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
#include <cmath>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace platform {

namespace {

// The GL driver and fontconfig keep allocations for the life of the process
// (and unload the driver before the leak check can name it): leak checks of
// sanitizer builds look away while they start, and see our own code only.
struct LeakCheckPause {
#if defined(__SANITIZE_ADDRESS__)
    LeakCheckPause() { __lsan_disable(); }
    ~LeakCheckPause() { __lsan_enable(); }
#else
    ~LeakCheckPause() {}
#endif
};

Uint8 Channel(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

SDL_Color ToSdl(Color c) { return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)}; }

std::string SdlError(const char* what) { return std::string(what) + ": " + SDL_GetError(); }

} // namespace

// Shapes waiting to be drawn, gathered into runs of one texture, each run
// one SDL_RenderGeometry call. Changing texture between calls is what costs
// most in a software GL driver, so a shape joins the latest run of its
// texture when nothing waiting after that run overlaps it: the picture is
// the same as drawing in order, since only shapes that share no pixel trade
// places.
struct Renderer::Batch {
    struct Run {
        SDL_Texture* texture = nullptr;
        std::vector<SDL_Vertex> vertices;
        std::vector<int> indices;
        float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
    };
    SDL_Renderer* renderer = nullptr;
    // Textures opaque white around their centre: a plain colour may use any.
    std::vector<SDL_Texture*> solids;
    std::vector<Run> runs;
    std::size_t used = 0;
    SDL_Texture* texture = nullptr;
    bool solid = false;
    // The shape being made, its indices counted from 0.
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;

    // The texture of the shapes that follow.
    void Use(SDL_Texture* t) {
        texture = t;
        solid = false;
    }
    // Shapes of a plain colour follow, sampled at the texture's centre.
    void UseSolid() {
        texture = solids.front();
        solid = true;
    }
    void Flush() {
        for (std::size_t i = 0; i < used; ++i) {
            Run& r = runs[i];
            SDL_RenderGeometry(renderer, r.texture, r.vertices.data(), static_cast<int>(r.vertices.size()),
                               r.indices.data(), static_cast<int>(r.indices.size()));
            r.vertices.clear();
            r.indices.clear();
        }
        used = 0;
    }
    bool Fits(const Run& r) const {
        return r.texture == texture || (solid && std::find(solids.begin(), solids.end(), r.texture) != solids.end());
    }
    // Moves the shape made into its run.
    void Place() {
        if (indices.empty()) {
            vertices.clear();
            return;
        }
        float x0 = vertices[0].position.x, x1 = x0, y0 = vertices[0].position.y, y1 = y0;
        for (const SDL_Vertex& v : vertices) {
            x0 = std::min(x0, v.position.x);
            x1 = std::max(x1, v.position.x);
            y0 = std::min(y0, v.position.y);
            y1 = std::max(y1, v.position.y);
        }
        Run* run = nullptr;
        for (std::size_t i = used; i-- > 0;) {
            Run& r = runs[i];
            if (Fits(r)) {
                run = &r;
                break;
            }
            if (r.x0 < x1 && x0 < r.x1 && r.y0 < y1 && y0 < r.y1) {
                break;
            }
        }
        if (!run) {
            if (used == runs.size()) {
                runs.emplace_back();
            }
            run = &runs[used++];
            run->texture = texture;
            run->x0 = x0;
            run->y0 = y0;
            run->x1 = x1;
            run->y1 = y1;
        } else {
            run->x0 = std::min(run->x0, x0);
            run->y0 = std::min(run->y0, y0);
            run->x1 = std::max(run->x1, x1);
            run->y1 = std::max(run->y1, y1);
        }
        const int base = static_cast<int>(run->vertices.size());
        run->vertices.insert(run->vertices.end(), vertices.begin(), vertices.end());
        for (int k : indices) {
            run->indices.push_back(base + k);
        }
        vertices.clear();
        indices.clear();
    }
    // A quad with corners top-left, top-right, bottom-right, bottom-left and
    // texture coordinates u0..u1, v0..v1.
    void Quad(const Vec2 (&p)[4], SDL_Color color, float u0 = 0.0f, float v0 = 0.0f, float u1 = 1.0f, float v1 = 1.0f) {
        vertices.push_back({{p[0].x, p[0].y}, color, {u0, v0}});
        vertices.push_back({{p[1].x, p[1].y}, color, {u1, v0}});
        vertices.push_back({{p[2].x, p[2].y}, color, {u1, v1}});
        vertices.push_back({{p[3].x, p[3].y}, color, {u0, v1}});
        indices.insert(indices.end(), {0, 1, 2, 0, 2, 3});
        Place();
    }
    // A rectangle given by a mapping from its unit square (0,0 top left) to
    // pixels; rounded shapes are drawn in slices so corners keep their shape.
    // A side whose corners take the texture's own share of it (a square
    // tile's, a button's short side) stretches evenly and needs no slicing:
    // the driver's cost grows with triangles, so a tile is 2 and not 18.
    template <class Map>
    void Shape(Map map, SDL_Color color, bool rounded, float cornerU, float cornerV) {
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
                const SDL_FPoint uv = solid ? SDL_FPoint{0.5f, 0.5f} : SDL_FPoint{sliceU ? sliced[i] : u, sliceV ? sliced[j] : v};
                vertices.push_back({{p.x, p.y}, color, uv});
            }
        }
        for (int j = 0; j + 1 < nv; ++j) {
            for (int i = 0; i + 1 < nu; ++i) {
                const int a = j * nu + i;
                indices.insert(indices.end(), {a, a + 1, a + nu + 1, a, a + nu + 1, a + nu});
            }
        }
        Place();
    }
};

Renderer::Renderer(const RendererOptions& options) : options_(options) {
    const LeakCheckPause pause;
    if (options.headless) {
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        throw RenderError(SdlError("cannot open a display (no X server or Wayland session?"
                                   " set DISPLAY, run under xvfb-run from the Debian package xvfb, or use --headless)"));
    }
    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= options.headless ? SDL_WINDOW_HIDDEN : SDL_WINDOW_RESIZABLE;
    window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                               options.height, flags);
    if (!window_) {
        const std::string message = SdlError("cannot open a window");
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw RenderError(message);
    }
    Uint32 rflags = SDL_RENDERER_ACCELERATED;
    if (options.vsync && !options.headless) {
        rflags |= SDL_RENDERER_PRESENTVSYNC;
    }
    renderer_ = SDL_CreateRenderer(window_, -1, rflags);
    if (!renderer_) {
        renderer_ = SDL_CreateRenderer(window_, -1, 0);
    }
    if (!renderer_) {
        const std::string message = SdlError("cannot create a renderer (install the Debian package libgl1-mesa-dri)");
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw RenderError(message);
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    for (Shape s : {Shape::Square, Shape::Rounded, Shape::Circle, Shape::Ring, Shape::Arrow}) {
        const ShapePicture pic = MakeShapePicture(s, s == Shape::Square ? 4 : 128);
        SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, pic.size, pic.size);
        if (!t) {
            throw RenderError(SdlError("cannot create a texture"));
        }
        SDL_UpdateTexture(t, nullptr, pic.rgba.data(), pic.size * 4);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        shapes_.push_back(t);
    }
    try {
        texts_ = std::make_unique<TextCache>(renderer_, FindFonts());
    } catch (...) {
        for (SDL_Texture* t : shapes_) {
            SDL_DestroyTexture(t);
        }
        SDL_DestroyRenderer(renderer_);
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw;
    }
}

Renderer::~Renderer() {
    const LeakCheckPause pause;
    texts_.reset();
    if (frame_) {
        SDL_DestroyTexture(frame_);
    }
    for (SDL_Texture* t : shapes_) {
        SDL_DestroyTexture(t);
    }
    for (auto& [file, t] : sprites_) {
        if (t) {
            SDL_DestroyTexture(t);
        }
    }
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

Vec2 Renderer::DrawableSize() const {
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

Vec2 Renderer::PixelRatio() const {
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    const Vec2 d = DrawableSize();
    return {w > 0 ? d.x / static_cast<float>(w) : 1.0f, h > 0 ? d.y / static_cast<float>(h) : 1.0f};
}

void Renderer::ToggleFullscreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

SDL_Texture* Renderer::SpriteTexture(const std::string& file) {
    if (auto it = sprites_.find(file); it != sprites_.end()) {
        return it->second;
    }
    const std::string path = options_.assetDir + "/" + file;
    SDL_Texture* t = IMG_LoadTexture(renderer_, path.c_str());
    if (!t) {
        // Said once; the image then draws as its plain shape.
        SDL_Log("tileback: image %s cannot be loaded: %s", path.c_str(), IMG_GetError());
    } else {
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    }
    sprites_[file] = t;
    return t;
}

void Renderer::TargetFrame() {
    if (!options_.headless) {
        return;
    }
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    int fw = 0;
    int fh = 0;
    if (frame_ && (SDL_QueryTexture(frame_, nullptr, nullptr, &fw, &fh) != 0 || fw != w || fh != h)) {
        SDL_SetRenderTarget(renderer_, nullptr);
        SDL_DestroyTexture(frame_);
        frame_ = nullptr;
    }
    if (!frame_) {
        frame_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_TARGET, w, h);
        if (!frame_) {
            // Drawing to the window instead is only slower to read back.
            SDL_Log("tileback: no frame texture, drawing to the window: %s", SDL_GetError());
            return;
        }
        SDL_SetTextureBlendMode(frame_, SDL_BLENDMODE_NONE);
    }
    SDL_SetRenderTarget(renderer_, frame_);
}

void Renderer::WaitForDrawing() const {
    // Reading a pixel back returns once everything drawn before it is done.
    Uint32 pixel = 0;
    const SDL_Rect one{0, 0, 1, 1};
    SDL_RenderReadPixels(renderer_, &one, SDL_PIXELFORMAT_ABGR8888, &pixel, 4);
}

void Renderer::Draw(Engine& engine) {
    const LeakCheckPause pause;
    if (frameInFlight_) {
        WaitForDrawing();
        frameInFlight_ = false;
    }
    TargetFrame();
    LayoutCanvases(engine);
    Camera* camera = MainCamera(engine);
    const SDL_Color bg = ToSdl(camera ? camera->background : Color{0.0f, 0.0f, 0.0f, 1.0f});
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, bg.r, bg.g, bg.b, 255);
    SDL_RenderClear(renderer_);
    Batch batch;
    batch.renderer = renderer_;
    for (Shape shape : {Shape::Square, Shape::Rounded, Shape::Circle}) {
        batch.solids.push_back(ShapeTexture(static_cast<int>(shape)));
    }
    DrawWorld(engine, batch);
    for (Canvas* canvas : CanvasesInDrawOrder(engine)) {
        for (const auto& child : canvas->Object().Children()) {
            DrawUiObject(*child, *canvas, batch);
        }
    }
    batch.Flush();
    texts_->EndFrame();
}

void Renderer::Present() {
    const LeakCheckPause pause;
    SDL_RenderPresent(renderer_);
    frameInFlight_ = options_.headless;
}

void Renderer::UseShape(Batch& batch, Shape shape) const {
    // The square texture is white all over: a square is a plain colour.
    if (shape == Shape::Square) {
        batch.UseSolid();
    } else {
        batch.Use(ShapeTexture(static_cast<int>(shape)));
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
                                 object.transform.TransformPoint(l->positions[1]).z) * 0.5f;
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
                return camera->WorldToScreen(t.TransformPoint({-half.x + u * s->size.x, half.y - v * s->size.y, 0.0f}), screen);
            };
            const Vec3 scale = t.LossyScale();
            const float w = std::abs(s->size.x * scale.x);
            const float h = std::abs(s->size.y * scale.y);
            const float r = std::min(w, h) * kRoundedCorner;
            batch.Shape(map, ToSdl(s->color), s->shape == Shape::Rounded, w > 0 ? r / w : 0.0f, h > 0 ? r / h : 0.0f);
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
            batch.Quad(p, ToSdl(l->color), 0.5f, 0.5f, 0.5f, 0.5f);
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
            SDL_Texture* texture = image->sprite.empty() ? nullptr : SpriteTexture(image->sprite);
            const bool rounded = !texture && image->shape == Shape::Rounded;
            if (texture) {
                batch.Use(texture);
            } else {
                UseShape(batch, image->shape);
            }
            auto map = [&](float u, float v) { return local(lo.x + u * size.x, lo.y + (1.0f - v) * size.y); };
            // Panels keep small corners; buttons and badges get the tile's quarter.
            constexpr float kMaxUiCorner = 28.0f;
            const float r = std::min(std::min(std::abs(size.x), std::abs(size.y)) * kRoundedCorner, kMaxUiCorner);
            batch.Shape(map, ToSdl(color), rounded, size.x != 0 ? r / std::abs(size.x) : 0.0f,
                        size.y != 0 ? r / std::abs(size.y) : 0.0f);
        } else if (auto* text = dynamic_cast<Text*>(c.get())) {
            const Color color = text->DrawColor();
            if (color.a <= 0.0f || text->text.empty()) {
                continue;
            }
            const int px = static_cast<int>(std::lround(text->fontSize * scale));
            const int wrap = text->wrap ? static_cast<int>(size.x * scale) : 0;
            const TextCache::Entry* entry = texts_->Get(text->text, px, text->bold, wrap, text->AlignX());
            if (!entry) {
                continue;
            }
            const float w = static_cast<float>(entry->width) / scale;
            const float h = static_cast<float>(entry->height) / scale;
            const float x0 = lo.x + (size.x - w) * text->AlignX();
            const float y0 = lo.y + (size.y - h) * text->AlignY();
            batch.Use(entry->texture);
            const Vec2 p[4] = {local(x0, y0 + h), local(x0 + w, y0 + h), local(x0 + w, y0), local(x0, y0)};
            batch.Quad(p, ToSdl(color), entry->u0, entry->v0, entry->u1, entry->v1);
        }
    }
    auto* scroll = object.GetComponent<ScrollView>();
    if (scroll && rect) {
        batch.Flush();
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
        const SDL_Rect r{clip[0], clip[1], clip[2], clip[3]};
        SDL_RenderSetClipRect(renderer_, &r);
    }
    for (const auto& child : object.Children()) {
        DrawUiObject(*child, canvas, batch);
    }
    if (scroll && rect) {
        batch.Flush();
        clips_.pop_back();
        if (clips_.empty()) {
            SDL_RenderSetClipRect(renderer_, nullptr);
        } else {
            const SDL_Rect r{clips_.back()[0], clips_.back()[1], clips_.back()[2], clips_.back()[3]};
            SDL_RenderSetClipRect(renderer_, &r);
        }
    }
    // The caret of a focused input field, after its text.
    if (auto* field = object.GetComponent<InputField>(); field && field->CaretVisible() && field->textComponent) {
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
            batch.Quad(p, ToSdl(text.color), 0.5f, 0.5f, 0.5f, 0.5f);
        }
    }
}

Picture Renderer::ReadPixels() const {
    Picture pic;
    const Vec2 size = DrawableSize();
    pic.width = static_cast<int>(size.x);
    pic.height = static_cast<int>(size.y);
    const std::size_t pitch = static_cast<std::size_t>(pic.width) * 4u;
    pic.rgba.resize(pitch * static_cast<std::size_t>(pic.height));
    // In bands: SDL reads through a buffer of its own as large as the
    // request, and a small one is reused where a whole frame's would be
    // fresh memory, faulted in page by page on every call.
    constexpr int kBand = 32;
    for (int y = 0; y < pic.height; y += kBand) {
        const SDL_Rect band{0, y, pic.width, std::min(kBand, pic.height - y)};
        SDL_RenderReadPixels(renderer_, &band, SDL_PIXELFORMAT_ABGR8888, pic.rgba.data() + pitch * static_cast<std::size_t>(y),
                             pic.width * 4);
    }
    return pic;
}

void Renderer::SavePng(const std::string& path) const {
    const LeakCheckPause pause;
    Picture pic = ReadPixels();
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pic.rgba.data(), pic.width, pic.height, 32, pic.width * 4,
                                                              SDL_PIXELFORMAT_ABGR8888);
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
