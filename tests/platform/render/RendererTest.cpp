// SPDX-License-Identifier: MIT
#include "platform/render/Renderer.h"
#include "app/App.h"
#include "app/GameHooks.h"
#include "platform/render/RasterSpans.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/visual/SpriteRenderer.h"

#include "support/GalleryComponents.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace tileback {
namespace {

// Headless runs of real scenes that draw every frame, step by step.
struct HeadlessRun {
    std::unique_ptr<App> app;

    HeadlessRun(const std::string& dir, const std::string& scene, int width, int height,
                int threads, bool check = false) {
        Options o;
        o.headless = true;
        o.renderHeadless = true;
        o.scene = scene;
        o.scenesDir = std::string(TILEBACK_SOURCE_DIR) + dir;
        o.width = width;
        o.height = height;
        o.renderThreads = threads;
        o.renderCheck = check;
        o.seed = 5;
        o.autoplay = 0.7f;
        o.timeLimit = 4.0;
        o.dataDir = (std::filesystem::temp_directory_path() / "tileback-renderer-test").string();
        o.baseUrl = "http://127.0.0.1:9/tileback____" + std::string(100, 'x') + "/";
        AppHooks hooks = MakeGameHooks(o);
        // The widget gallery's own components come with the game's.
        hooks.registerComponents = [game = hooks.registerComponents](platform::Engine& engine) {
            game(engine);
            RegisterGalleryComponents(engine.registry);
        };
        app = std::make_unique<App>(o, hooks);
        app->Start();
    }
    platform::Renderer& Renderer() { return *app->GetRenderer(); }
    platform::Engine& Engine() { return app->GetEngine(); }
    // A press and release at the centre of a UI object, if it is there.
    bool Click(const std::string& name) {
        platform::GameObject* o = Engine().scenes.Find(name);
        if (!o) {
            return false;
        }
        const auto c = o->GetComponent<platform::RectTransform>()->ScreenCorners();
        platform::InputEvent e;
        e.kind = platform::InputEvent::Kind::PointerDown;
        e.pointer = 0;
        e.position = {(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f};
        app->Push(e);
        app->RunFrame();
        e.kind = platform::InputEvent::Kind::PointerUp;
        app->Push(e);
        app->RunFrame();
        return true;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            app->RunFrame();
        }
    }
};

// "" when the frames are the same, else the first pixel that differs.
std::string Difference(const platform::Picture& got, const platform::Picture& want) {
    if (got.width != want.width || got.height != want.height) {
        return "sizes differ";
    }
    for (std::size_t i = 0; i < got.rgba.size(); ++i) {
        if (got.rgba[i] != want.rgba[i]) {
            const std::size_t pixel = i / 4;
            return "pixel " + std::to_string(pixel % static_cast<std::size_t>(got.width)) + "," +
                   std::to_string(pixel / static_cast<std::size_t>(got.width));
        }
    }
    return "";
}

TEST(RendererTest, SeveralThreadsDrawTheFramesOneThreadDraws) {
    // Frames are drawn in bands of rows; at these sizes the band boundaries
    // fall at many rows, through the slanted and rounded edges of shapes
    // and the middle of texts. Odd sizes leave bands of odd heights.
    struct Case {
        const char* what;
        const char* dir;
        const char* scene;
        int width, height, threads, frames, every;
    };
    const Case cases[] = {
        {"probe, window size", "/tests/data/render", "Probe", 540, 960, 4, 2, 1},
        {"probe, odd size", "/tests/data/render", "Probe", 333, 777, 3, 2, 1},
        {"probe, tall and narrow", "/tests/data/render", "Probe", 61, 4001, 5, 2, 1},
        {"gallery, phone size", "/tests/data", "Gallery", 1080, 1920, 4, 30, 10},
        {"title, landscape", "/scenes-data", "Title", 1201, 701, 3, 60, 20},
        {"a game, odd size", "/scenes-data", "Main", 721, 1283, 4, 240, 40},
    };
    for (const Case& c : cases) {
        HeadlessRun one(c.dir, c.scene, c.width, c.height, 1);
        HeadlessRun many(c.dir, c.scene, c.width, c.height, c.threads);
        ASSERT_EQ(many.Renderer().Threads(), c.threads);
        for (int f = 0; f < c.frames; ++f) {
            one.Frames(1);
            many.Frames(1);
            if (f % c.every == 0) {
                ASSERT_EQ(Difference(many.Renderer().ReadPixels(), one.Renderer().ReadPixels()), "")
                    << c.what << ", frame " << f;
            }
        }
    }
}

TEST(RendererTest, DrawingOnlyTheChangesGivesTheWholeFrameThroughAGame) {
    // A game from the title on, each frame also drawn whole and compared
    // (the renderer's check): the title fades in and its buttons answer, the
    // game fades in, its tiles light, lines come and go, the score's text
    // changes, objects appear and are destroyed, time runs out into a fade,
    // and the result screen follows.
    HeadlessRun run("/scenes-data", "Title", 360, 640, 3, true);
    const long long whole = 360 * 640;
    long long fewest = whole;
    long long most = 0;
    int unchanged = 0;
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            run.Frames(1);
            const long long drawn = run.Renderer().PixelsDrawn();
            fewest = std::min(fewest, drawn);
            most = std::max(most, drawn);
            unchanged += drawn == 0;
        }
    };
    frames(60);
    ASSERT_TRUE(run.Click("Start"));
    frames(60);
    ASSERT_TRUE(run.Click("Chain5"));
    frames(60);
    ASSERT_TRUE(run.Click("BackNum2"));
    frames(120);
    ASSERT_EQ(run.Engine().scenes.Current()->Name(), "Main");
    frames(240);
    // Objects come and go in mid-game: a sprite over the board and an image
    // on the canvas, made now and destroyed later.
    platform::GameObject& sprite = run.Engine().scenes.CreateObject("Marker");
    sprite.transform.localPosition = {0.3f, 0.2f, -1.0f};
    sprite.AddComponent<platform::SpriteRenderer>()->color = {1, 0.5f, 0, 1};
    platform::GameObject* canvas = run.Engine().scenes.Find("Canvas");
    ASSERT_NE(canvas, nullptr);
    platform::GameObject& badge = run.Engine().scenes.CreateObject("Badge", canvas);
    badge.AddComponent<platform::RectTransform>()->sizeDelta = {300, 120};
    badge.AddComponent<platform::Image>()->color = {0.2f, 0.9f, 0.4f, 0.7f};
    frames(30);
    run.Engine().scenes.Destroy(sprite);
    run.Engine().scenes.Destroy(badge);
    frames(420);
    EXPECT_EQ(run.Engine().scenes.Current()->Name(), "Result");
    frames(90);
    EXPECT_EQ(run.Renderer().CheckFailures(), 0);
    EXPECT_EQ(most, whole) << "fades change the whole frame";
    EXPECT_GT(fewest, -1);
    EXPECT_LT(fewest, whole / 4) << "some frames changed in a small part only";
    EXPECT_GT(unchanged, 0) << "some frames changed nothing";
}

TEST(RendererTest, AFrameInWhichNothingChangedDrawsNothing) {
    HeadlessRun run("/tests/data/render", "Probe", 540, 960, 2);
    run.Frames(1);
    EXPECT_EQ(run.Renderer().PixelsDrawn(), 540 * 960);
    const platform::Picture before = run.Renderer().ReadPixels();
    run.Frames(3);
    EXPECT_EQ(run.Renderer().PixelsDrawn(), 0);
    EXPECT_EQ(Difference(run.Renderer().ReadPixels(), before), "");
    run.Renderer().Invalidate();
    run.Frames(1);
    EXPECT_EQ(run.Renderer().PixelsDrawn(), 540 * 960) << "drawn whole when told to";
}

TEST(RendererTest, AFrameReadAsItIsDrawnIsTheFrameReadAfterwards) {
    // Read band by band as drawn (a frame drawn whole) or after (one drawn
    // where it changed): the picture holds the frame, on one thread and on
    // several, into a picture of another size or of the same one again.
    struct Case {
        const char* what;
        const char* scene;
        int width, height, threads;
    };
    const Case cases[] = {
        {"title", "Title", 540, 960, 1},
        {"title, several threads", "Title", 540, 960, 4},
        {"a game, landscape", "Main", 1201, 701, 3},
    };
    for (const Case& c : cases) {
        HeadlessRun run("/scenes-data", c.scene, c.width, c.height, c.threads);
        platform::Picture picture;
        picture.width = 3;
        picture.height = 2;
        picture.rgba.assign(24, 7);
        int partly = 0;
        for (int f = 0; f < 40; ++f) {
            run.Frames(1);
            if (f % 3 != 2) {
                run.Renderer().Invalidate();
            }
            run.Renderer().Draw(run.Engine(), picture);
            partly += run.Renderer().PixelsDrawn() < c.width * c.height ? 1 : 0;
            ASSERT_EQ(Difference(picture, run.Renderer().ReadPixels()), "")
                << c.what << ", frame " << f;
        }
        EXPECT_GT(partly, 0) << c.what << ": some frames were drawn where they changed only";
    }
}

TEST(RendererTest, EveryFormOfTheInnerLoopsDrawsTheFramesTheScalarFormDraws) {
    // The same frames drawn with the scalar loops and with each vector form
    // this machine runs (AVX2 where it has it): the title, a game, the
    // widget gallery's texts and panels, at sizes whose rows end at every
    // remainder of the vector steps.
    struct Case {
        const char* what;
        const char* dir;
        const char* scene;
        int width, height, threads, frames, every;
    };
    const Case cases[] = {
        {"title", "/scenes-data", "Title", 540, 960, 1, 60, 20},
        {"a game, odd size", "/scenes-data", "Main", 723, 1283, 3, 240, 40},
        {"gallery, phone size", "/tests/data", "Gallery", 1080, 1920, 1, 20, 10},
    };
    const std::vector<const platform::raster::SpanForms*> forms =
        platform::raster::RunnableSpanForms();
    const platform::raster::SpanForms& before = platform::raster::ActiveSpanForms();
    for (std::size_t i = 1; i < forms.size(); ++i) {
        for (const Case& c : cases) {
            HeadlessRun scalar(c.dir, c.scene, c.width, c.height, c.threads);
            HeadlessRun vector(c.dir, c.scene, c.width, c.height, c.threads);
            for (int f = 0; f < c.frames; ++f) {
                platform::raster::UseSpanForms(*forms.front());
                scalar.Frames(1);
                platform::raster::UseSpanForms(*forms[i]);
                vector.Frames(1);
                if (f % c.every == 0) {
                    ASSERT_EQ(
                        Difference(vector.Renderer().ReadPixels(), scalar.Renderer().ReadPixels()),
                        "")
                        << forms[i]->name << ", " << c.what << ", frame " << f;
                }
            }
        }
    }
    platform::raster::UseSpanForms(before);
}

} // namespace
} // namespace tileback
