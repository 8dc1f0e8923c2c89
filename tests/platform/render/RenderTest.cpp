#include "app/App.h"
#include "platform/render/Renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace tileback {
namespace {

// A fixture scene drawn headless at 540 × 960: the camera shows 9.6 units
// of height, so one scene unit is 100 pixels and the canvas scale is 0.5.
struct RenderTest : ::testing::Test {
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
    static int Py(float y) { return static_cast<int>(480.0f - y * 100.0f); }
};

void ExpectColor(platform::Color got, platform::Color want, const std::string& where) {
    constexpr float kTolerance = 0.03f;
    EXPECT_NEAR(got.r, want.r, kTolerance) << where;
    EXPECT_NEAR(got.g, want.g, kTolerance) << where;
    EXPECT_NEAR(got.b, want.b, kTolerance) << where;
}

TEST_F(RenderTest, SpritesShowTheirColourWhereTheyStandNearOverFar) {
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
    for (int y = 200; y < 360; ++y) {
        for (int x = 60; x < 480; ++x) {
            const platform::Color c = picture.At(x, y);
            if (c.r > 0.5f && c.g > 0.5f && c.b > 0.5f) {
                (x >= 120 && x < 420 && y >= 250 && y < 310 ? inside : outside)++;
            }
        }
    }
    EXPECT_GT(inside, 200);
    EXPECT_EQ(outside, 0);
}

TEST_F(RenderTest, UiOverAHitAreaShadowsIt) {
    // "Cover" (canvas y -650..-550: pixels 755..805) lies over "Hidden" (scene y -3.5..-2.5).
    std::vector<long long> enters;
    struct Spy : platform::Component {
        std::vector<long long>* log;
        void OnPointerEnter(long long id) override { log->push_back(id); }
    };
    platform::GameObject* hidden = app->GetEngine().scenes.Find("Hidden");
    hidden->AddComponent<Spy>()->log = &enters;
    app->PlayScript(ParseScript("0 move mouse 270 780\n0.1 move mouse 270 820\n"));
    for (int i = 0; i < 12; ++i) {
        app->RunFrame();
    }
    // Under the cover the mouse hit nothing; just below it, it entered.
    EXPECT_EQ(enters, (std::vector<long long>{-1}));
    ExpectColor(app->Screenshot().At(270, 780), {0.2f, 0.2f, 0.2f, 1}, "the cover is drawn over the world");
}

} // namespace
} // namespace tileback
