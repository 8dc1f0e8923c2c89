// SPDX-License-Identifier: MIT
#include "app/App.h"
#include "platform/render/Renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tileback {
namespace {

// A fixture scene drawn headless at 540 × 960: the camera shows 9.6 units
// of height, so one scene unit is 100 pixels and the canvas scale is 0.5.
struct RenderTest : ::testing::Test {
    // Kept after the first picture is taken, so that a test can add components, play input and run
    // more frames on the same scene.
    std::unique_ptr<App> app;
    platform::Picture picture;

    RenderTest() {
        Options o;
        o.headless = true;
        o.renderHeadless = true;
        o.scene = "Probe";
        o.scenesDir = std::string(TILEBACK_SOURCE_DIR) + "/tests/data/render";
        app = std::make_unique<App>(o);
        app->Start();
        app->RunFrame();
        picture = app->Screenshot();
    }
    // Scene point to pixel.
    static int Px(float x) { return static_cast<int>(270.0f + x * 100.0f); }
    // Scene y points up while picture rows count down, hence the minus: Py(2) is 480 - 200 = 280.
    static int Py(float y) { return static_cast<int>(480.0f - y * 100.0f); }
};

// Compares red, green and blue only; the alpha in `want` is not looked at. The tolerance lets a
// channel be off by about 7 of 255 levels.
void ExpectColor(platform::Color got, platform::Color want, const std::string& where) {
    constexpr float kTolerance = 0.03f;
    EXPECT_NEAR(got.r, want.r, kTolerance) << where;
    EXPECT_NEAR(got.g, want.g, kTolerance) << where;
    EXPECT_NEAR(got.b, want.b, kTolerance) << where;
}

TEST_F(RenderTest, SpritesShowTheirColourWhereTheyStandNearOverFar) {
    // The probes are worked out for this size, so any other size ends the test before a pixel is
    // read.
    ASSERT_EQ(picture.width, 540);
    ASSERT_EQ(picture.height, 960);
    struct Probe {
        const char* what;
        int x, y;
        platform::Color color;
    };
    const Probe probes[] = {
        {"red square, its red of 2 clamped to 1", Px(-2), Py(2), {1, 0, 0, 1}},
        {"near green circle over the far blue square", Px(2), Py(2), {0, 1, 0, 1}},
        {"far blue square outside the circle", Px(1.35f), Py(2.65f), {0, 0, 1, 1}},
        {"yellow line", Px(0), Py(-2), {1, 1, 0, 1}},
        {"background beside the line", Px(0), Py(-2.4f), {0, 0, 0, 1}},
    };
    for (const Probe& p : probes) {
        ExpectColor(picture.At(p.x, p.y), p.color, p.what);
    }
}

TEST_F(RenderTest, HalfTransparentImageBlendsWithWhatIsUnder) {
    // The veil covers canvas (-400..0, -300..-100): pixels (70..270, 530..630), over
    // black background and part of the yellow line (y = 680 is below it).
    ExpectColor(picture.At(100, 560), {0.5f, 0.5f, 0.5f, 1}, "white at half alpha over black");
}

TEST_F(RenderTest, TextInkLiesInsideItsRectangle) {
    // The label's rectangle: canvas (-300..300, 340..460) is pixels (120..420, 250..310).
    int inside = 0;
    int outside = 0;
    // The scan takes in a margin of 60 pixels left and right of the rectangle and 50 above and
    // below, so ink that spills over by less than that is counted as outside.
    for (int y = 200; y < 360; ++y) {
        for (int x = 60; x < 480; ++x) {
            const platform::Color c = picture.At(x, y);
            // All three channels must be bright. The pure red, green and blue shapes that reach
            // into the scanned area have channels near zero and so do not count as ink.
            if (c.r > 0.5f && c.g > 0.5f && c.b > 0.5f) {
                (x >= 120 && x < 420 && y >= 250 && y < 310 ? inside : outside)++;
            }
        }
    }
    // Without a lower bound, a label that drew nothing would pass the check for ink outside.
    EXPECT_GT(inside, 200);
    EXPECT_EQ(outside, 0);
}

TEST_F(RenderTest, UiOverAHitAreaShadowsIt) {
    // "Cover" (canvas y -650..-550: pixels 755..805) lies over "Hidden" (scene y -3.5..-2.5).
    std::vector<long long> enters;
    // Records the ids of the pointers that enter its object. `log` has no initial value, so it
    // must be set before a frame can deliver an event.
    struct Spy : platform::Component {
        std::vector<long long>* log;
        void OnPointerEnter(long long id) override { log->push_back(id); }
    };
    platform::GameObject* hidden = app->GetEngine().scenes.Find("Hidden");
    hidden->AddComponent<Spy>()->log = &enters;
    // Both presses are inside "Hidden", whose rows are 730..830, but only the first, at 780, is
    // also under the cover, which ends at 805. Each press has its own id, so the log tells which
    // one got through.
    app->PlayScript(ParseScript("0 down 0 270 780\n0.1 up 0\n0.2 down 1 270 820\n"));
    for (int i = 0; i < 12; ++i) {
        app->RunFrame();
    }
    // Under the cover the finger hit nothing; just below it, the next one entered.
    EXPECT_EQ(enters, (std::vector<long long>{1}));
    ExpectColor(app->Screenshot().At(270, 780), {0.2f, 0.2f, 0.2f, 1}, "the cover is drawn over the world");
}


// A scene given as JSON objects, drawn headless at 540 × 960 under a camera
// of 100 pixels a unit on black; the canvas point (x, y) is the pixel
// (270 + x / 2, 480 - y / 2).
platform::Picture DrawScene(const std::string& name, const std::string& objects) {
    // The directory and file depend on the name alone, so each scene needs a name of its own or it
    // overwrites another's.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("tileback-render-" + name);
    std::filesystem::create_directories(dir);
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the app reads it. `objects` follows a comma, so it must hold at least one object and
    // no trailing comma. A camera size of 4.8 is half the height shown: 960 pixels over 9.6 units
    // gives 100 a unit.
    std::ofstream(dir / (name + ".json"))
        << R"({"objects": [{"name": "Main Camera", "position": [0, 0, -10], "components": [)"
        << R"({"type": "Camera", "size": 4.8, "background": [0, 0, 0, 1]}]},)" << objects << "]}";
    Options o;
    o.headless = true;
    o.renderHeadless = true;
    o.scene = name;
    o.scenesDir = dir.string();
    // The app is gone once this function returns, so callers can only look at the returned
    // picture.
    App app(o);
    app.Start();
    app.RunFrame();
    return app.Screenshot();
}

// Position and size are in canvas units, two to a pixel: 800 by 200 at y -700 covers 400 by 100
// pixels centred on row 830. `color` is pasted in as a JSON array, and `shape` is not escaped.
std::string UiImage(const std::string& shape, int x, int y, int w, int h, const std::string& color) {
    return R"({"name": "Image", "components": [{"type": "RectTransform", "sizeDelta": [)" + std::to_string(w) + ", " + std::to_string(h) +
           R"(], "anchoredPosition": [)" + std::to_string(x) + ", " + std::to_string(y) +
           R"(]}, {"type": "Image", "shape": ")" + shape + R"(", "color": )" + color + "}]}";
}

TEST(RenderPictureTest, RoundedShapesKeepRoundCornersWhateverTheirProportions) {
    const std::string white = "[1, 1, 1, 1]";
    const platform::Picture picture = DrawScene(
        "Corners",
        R"({"name": "Square tile", "position": [0, -1.5, 0], "components": [{"type": "SpriteRenderer", "shape": "rounded", "size": [2, 2]}]},)"
        R"({"name": "Wide tile", "position": [0, 3, 0], "components": [{"type": "SpriteRenderer", "shape": "rounded", "size": [3, 1]}]},)"
        R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)" +
            UiImage("rounded", 0, -700, 800, 200, white) + "]}");
    struct Probe {
        const char* what;
        int x, y;
        float level;
    };
    // The corner probes lie inside the bounding box but beyond the arc: 174,534 is about 64 pixels
    // from the arc's centre at 220,580, more than the radius of 50. The probes just past a corner
    // catch stretching: if the wide tile's corner were drawn three times as wide as high, 150,132
    // would be black.
    const Probe probes[] = {
        // Pixels 170..370 × 530..730, corners of 50 pixels.
        {"square tile, inside its corner", 174, 534, 0},
        {"square tile, middle of its left side", 172, 630, 1},
        {"square tile, centre", 270, 630, 1},
        // Pixels 120..420 × 130..230, corners of 25 pixels.
        {"wide tile, inside its corner", 125, 135, 0},
        {"wide tile, middle of its left side", 122, 180, 1},
        {"wide tile, middle of its top", 270, 132, 1},
        {"wide tile, its top just past the corner", 150, 132, 1},
        // Pixels 70..470 × 780..880, corners of 14 pixels.
        {"wide image, inside its corner", 73, 783, 0},
        {"wide image, middle of its left side", 72, 830, 1},
        {"wide image, middle of its bottom", 270, 878, 1},
        {"wide image, its bottom just past the corner", 100, 878, 1},
    };
    for (const Probe& p : probes) {
        ExpectColor(picture.At(p.x, p.y), {p.level, p.level, p.level, 1}, p.what);
    }
}

// Children are drawn in the order listed. All probes are on row 180, the circle's middle row,
// where it spans its full width.
TEST(RenderPictureTest, LaterShapesStayOnTopWhereTheyOverlap) {
    // Rounded red, then a blue circle over its right half, then rounded green
    // over the circle's right half: pixels 20..220, 120..320 and 220..420 wide.
    const platform::Picture picture = DrawScene(
        "Overlaps", R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)" +
                        UiImage("rounded", -300, 600, 400, 400, "[1, 0, 0, 1]") + "," +
                        UiImage("circle", -100, 600, 400, 400, "[0, 0, 1, 1]") + "," +
                        UiImage("rounded", 100, 600, 400, 400, "[0, 1, 0, 1]") + "]}");
    ExpectColor(picture.At(70, 180), {1, 0, 0, 1}, "red alone");
    ExpectColor(picture.At(170, 180), {0, 0, 1, 1}, "blue over red");
    // Green and red share a shape with the circle between them, so drawing both rounded images
    // together before the circle would leave blue here.
    ExpectColor(picture.At(270, 180), {0, 1, 0, 1}, "green over blue");
    ExpectColor(picture.At(370, 180), {0, 1, 0, 1}, "green alone");
}

// Rows of a band holding bright pixels.
int InkHeight(const platform::Picture& picture, int y0, int y1) {
    // These starting values make a band without ink give a negative height: rows 130..230 would
    // return -100.
    int top = y1;
    int bottom = y0 - 1;
    for (int y = y0; y < y1; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            if (picture.At(x, y).r > 0.5f) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    // Counts from the first inked row to the last, both included, so empty rows between them count
    // too.
    return bottom - top + 1;
}

TEST(RenderPictureTest, TextsOfDifferentSizesEachKeepTheirSize) {
    // The text is pasted into the JSON unescaped, so it must hold no quotes or backslashes.
    auto label = [](int y, int size, const std::string& text) {
        return R"({"name": "Label", "components": [{"type": "RectTransform", "sizeDelta": [1000, 200], "anchoredPosition": [0, )" +
               std::to_string(y) + R"(]}, {"type": "Text", "text": ")" + text + R"(", "fontSize": )" +
               std::to_string(size) + "}]}";
    };
    // Bands of 100 pixels: rows 130..230, 380..480 and 630..730.
    const platform::Picture picture =
        DrawScene("Sizes", R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)" +
                               label(600, 60, "Hello") + "," + label(100, 120, "Hello") + "," +
                               label(-400, 60, "olleH") + "]}");
    const int small = InkHeight(picture, 130, 230);
    const int large = InkHeight(picture, 380, 480);
    const int again = InkHeight(picture, 630, 730);
    // Also keeps the division below from meeting a zero or negative height.
    ASSERT_GT(small, 10);
    EXPECT_NEAR(static_cast<double>(large) / small, 2.0, 0.25);
    // The same letters in reverse have the same height, so a difference would mean that the larger
    // text drawn in between had changed the size.
    EXPECT_NEAR(again, small, 1);
}

} // namespace
} // namespace tileback
