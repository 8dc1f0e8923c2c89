// SPDX-License-Identifier: MIT
#include "board/BackgroundPatternTracer.h"

#include "BackgroundScenes.h"
#include "board/Board.h"
#include "board/Tile.h"
#include "platform/visual/LineRenderer.h"
#include "platform/visual/SpriteRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneLoader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <ostream>
#include <tuple>

namespace tileback {
namespace {

using platform::testing::kStep;
using platform::testing::RunFrame;
using testing::BackgroundObject;
using testing::BackgroundScenes;

// Plays the background scene frame by frame and compares what the board shows with a timetable
// worked out from the stored patterns. BoardWatch turns jumps in tile colour and moved line ends
// into Lit and Line events; the timing test computes the same events, sorts both lists and reports
// their difference. A watch must be made after the scene is loaded and before the first frame it
// is to judge, since it takes its starting values then. Other tests check the layout, the traced
// pattern starts, what is left after a scene change and which boards are refused.
enum class Kind { Mark, Hint };

// A tile lighting up, or a tile drawing its line toward another, at a frame
// counted from the scene load.
struct Lit {
    long frame;
    int tile;
    Kind kind;
    // Compares the members in the order declared, so sorting puts the events in order of time
    // first. It also supplies the equality that the list comparisons need.
    auto operator<=>(const Lit&) const = default;
};
struct Line {
    long frame;
    int from;
    // Is -1 when the line's end matches no tile.
    int to;
    auto operator<=>(const Line&) const = default;
};

// GoogleTest finds this by the type's namespace, so it must stay beside Lit; without it a failure
// would show the event as raw bytes.
void PrintTo(const Lit& l, std::ostream* os) {
    *os << "{frame " << l.frame << ", tile " << l.tile << ", "
        << (l.kind == Kind::Mark ? "mark" : "hint") << "}";
}
void PrintTo(const Line& l, std::ostream* os) {
    *os << "{frame " << l.frame << ", " << l.from << " -> " << l.to << "}";
}

// The events only one of the two lists holds, for a readable failure.
template <class T> std::vector<T> Difference(const std::vector<T>& a, const std::vector<T>& b) {
    std::vector<T> out;
    // Both lists must be sorted beforehand. An event found twice in one list and once in the other
    // is kept once, so a doubled light is noticed too.
    std::set_symmetric_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
    return out;
}

long FrameOf(double seconds) {
    // Rounds to the nearest frame, because a quotient such as 0.8 s over 1/60 s may fall just
    // below 48 and would be cut to 47.
    return std::lround(seconds / kStep);
}

// Watches a background board frame by frame from the outside, through the
// colours of its tiles and the far points of their lines: a tile lights when
// its green jumps up (the mark effect starts green, the hint effect cyan,
// both fading toward the resting colour); a line is drawn when its far point
// moves away from the tile's centre.
class BoardWatch {
public:
    // Takes the present colours and far points as the baseline, so what the board already shows is
    // not reported as an event.
    explicit BoardWatch(BackgroundPatternTracer& tracer) : tracer_(tracer) {
        for (Tile* tile : tracer.tiles) {
            green_.push_back(tile->spriteRenderer->color.g);
            far_.push_back(tile->lineRenderer->positions[1]);
        }
    }

    // Looks at the board after frame `frame`.
    void Look(long frame) {
        const auto& tiles = tracer_.tiles;
        for (std::size_t i = 0; i < tiles.size(); ++i) {
            const platform::Color c = tiles[i]->spriteRenderer->color;
            // The comparison is with the frame before, so a fade that changes green by 0.05 or
            // less a frame is no event. Blue then tells the effects apart: cyan has it, green does
            // not.
            if (c.g > green_[i] + 0.05f) {
                lit.push_back({frame, static_cast<int>(i), c.b > 0.5f ? Kind::Hint : Kind::Mark});
            }
            // Stored even when nothing lit: as the green fades the baseline must sink with it, or
            // the tile's next lighting would not stand out.
            green_[i] = c.g;
            const platform::Vec3 p = tiles[i]->lineRenderer->positions[1];
            // A far point that returns to the centre has moved too, but it is a line being taken
            // away, so it must lie more than 0.1 out to count.
            if (p != far_[i] && p.Length() > 0.1f) {
                line.push_back({frame, static_cast<int>(i), TileAt(*tiles[i], p)});
            }
            far_[i] = p;
        }
    }

    std::vector<Lit> lit;
    std::vector<Line> line;

private:
    // The tile the line points at: it reaches 80 % of the way there.
    int TileAt(const Tile& from, platform::Vec3 farPoint) const {
        // The far point is relative to its tile. For neighbours 1.7 apart it lies 1.36 out, and
        // 1.36 * 1.25 = 1.7 leads back to the neighbour's centre.
        const platform::Vec3 target = from.GetTransform().Position() + farPoint * (1.0f / 0.8f);
        const auto& tiles = tracer_.tiles;
        for (std::size_t j = 0; j < tiles.size(); ++j) {
            const platform::Vec3 p = tiles[j]->GetTransform().Position();
            if (std::abs(p.x - target.x) < 0.01f && std::abs(p.y - target.y) < 0.01f) {
                return static_cast<int>(j);
            }
        }
        // No expected line has -1 as its end, so a line toward no tile turns up in the difference.
        return -1;
    }

    // Only a reference: the watch must not be used once the scene holding the tracer has been
    // left.
    BackgroundPatternTracer& tracer_;
    std::vector<float> green_;
    std::vector<platform::Vec3> far_;
};

struct TracerFixture : ::testing::Test {
    // Declared before the engine reference because members are initialised in this order and the
    // reference comes from it. The seed has to yield patterns with both even and odd first tiles,
    // which the timing test asserts.
    BackgroundScenes scenes{5};
    platform::Engine& engine = scenes.Engine();

    BackgroundPatternTracer& Tracer() {
        auto* tracer = engine.scenes.FindObjectOfType<BackgroundPatternTracer>();
        EXPECT_NE(tracer, nullptr);
        return *tracer;
    }
    const BackgroundPatternStore::PatternList& Patterns() {
        return BackgroundPatternStore::GetPatterns(engine);
    }
    // Runs `frames` frames, watching the board after each; frames are counted
    // from the load.
    void Watch(BoardWatch& watch, long frames) {
        // Counting starts at 1 because the look comes after the frame has run: frame 48 shows the
        // board 48 steps after the load.
        for (long f = 1; f <= frames; ++f) {
            RunFrame(engine);
            watch.Look(f);
        }
    }
};

TEST_F(TracerFixture, TheBoardLiesCentredBehindTheSceneWithTileIdsAsIndices) {
    engine.scenes.LoadSceneNow("Background");
    BackgroundPatternTracer& tracer = Tracer();
    const platform::Vec3 at = tracer.GetTransform().localPosition;
    // Half of 10 * 1.7 and half of 16 * 1.7. The origin is the centre of tile 0, so the centres
    // run from -8.5 to 6.8 across and from -13.6 to 11.9 up.
    EXPECT_NEAR(at.x, -8.5f, 1e-5f);
    EXPECT_NEAR(at.y, -13.6f, 1e-5f);
    EXPECT_EQ(at.z, 10.0f);
    ASSERT_EQ(tracer.tiles.size(), 160u);
    struct Case {
        int x, y;
    };
    for (const Case& c : {Case{0, 0}, Case{9, 0}, Case{0, 1}, Case{3, 7}, Case{9, 15}}) {
        // The index is the id, row times 10 plus column: (3, 7) is tile 73, at 5.1 across and 11.9
        // up from the board's origin.
        const Tile* tile = tracer.tiles[static_cast<std::size_t>(c.y * 10 + c.x)];
        const platform::Vec3 local = tile->GetTransform().localPosition;
        EXPECT_NEAR(local.x, 1.7f * static_cast<float>(c.x), 1e-5f);
        EXPECT_NEAR(local.y, 1.7f * static_cast<float>(c.y), 1e-5f);
        EXPECT_EQ(tile->TileId(), 0) << "the copies' ids are left alone";
    }
    const platform::Vec3 last = tracer.tiles[159]->GetTransform().Position();
    EXPECT_NEAR(last.x, 6.8f, 1e-4f);
    EXPECT_NEAR(last.y, 11.9f, 1e-4f);
    EXPECT_EQ(tracer.patterns, Patterns()) << "the store's own patterns, shared";
}

// The whole first pass and the start of the second, tile by tile: pattern k
// of a pass arrives 0.7 s × (k + 1) after the pass starts, its j-th tile
// lights 0.1 s × (j + 1) later with the effect of its first tile's parity,
// and each tile after the first makes the one before it draw its line toward
// it. A pass lasts 21.7 s, so the 30th pattern and the next pass's first are
// 1.4 s apart.
TEST_F(TracerFixture, PlaysEveryPatternTileByTileWithTheEffectOfItsFirstTilesParity) {
    engine.scenes.LoadSceneNow("Background");
    BoardWatch watch(Tracer());
    // That is 25.9 s or 1554 frames: the whole first pass and the first three patterns of the
    // second, the third of which lights its last tile at 25.8 s. Later patterns are cut off
    // partway, so the loops below stop at the same frame.
    const long frames = FrameOf(21.7 + 0.7 * 3 + 2.1);
    Watch(watch, frames);

    std::vector<Lit> lit;
    std::vector<Line> line;
    int marks = 0;
    int hints = 0;
    for (int pass = 0; pass < 2; ++pass) {
        for (int k = 0; k < 30; ++k) {
            // The last pattern of the first pass arrives at 0.7 * 30 = 21.0 s and the first of the
            // second at 21.7 + 0.7 = 22.4 s.
            const double arrival = 21.7 * pass + 0.7 * (k + 1);
            if (FrameOf(arrival) > frames) {
                break;
            }
            const std::vector<int> ids = TraceOrder(*Patterns()[static_cast<std::size_t>(k)]);
            const Kind kind = ids.front() % 2 == 0 ? Kind::Mark : Kind::Hint;
            (kind == Kind::Mark ? marks : hints) += pass == 0 ? 1 : 0;
            for (std::size_t j = 0; j < ids.size(); ++j) {
                const long frame = FrameOf(arrival + 0.1 * static_cast<double>(j + 1));
                if (frame > frames) {
                    break;
                }
                lit.push_back({frame, ids[j], kind});
                // The first tile has no tile before it to draw from, so a full pattern of 20 tiles
                // gives 19 lines.
                if (j > 0) {
                    line.push_back({frame, ids[j - 1], ids[j]});
                }
            }
        }
    }
    ASSERT_GT(marks, 0) << "the seed must give patterns of both parities";
    ASSERT_GT(hints, 0) << "the seed must give patterns of both parities";
    // Patterns overlap: the first lights tiles until 2.7 s, the second from 1.5 s on. The expected
    // events were made pattern by pattern and the watched ones frame by frame, so both need the
    // same order before they are compared.
    std::sort(lit.begin(), lit.end());
    std::sort(line.begin(), line.end());
    std::sort(watch.lit.begin(), watch.lit.end());
    std::sort(watch.line.begin(), watch.line.end());
    EXPECT_EQ(Difference(watch.lit, lit), std::vector<Lit>{});
    EXPECT_EQ(Difference(watch.line, line), std::vector<Line>{});
    EXPECT_EQ(watch.lit.front(), (Lit{48, TraceOrder(*Patterns()[0]).front(), lit.front().kind}))
        << "the first tile lights 0.8 s after the load";
}

TEST_F(TracerFixture, TracesEachPatternAsItStartsWithTheLongGapBetweenPasses) {
    scenes.OpenTrace();
    // Loaded before any frame has run, so the times in the trace count from the load.
    engine.scenes.LoadSceneNow("Background");
    // Two passes take 43.4 s and the third starts its first pattern at 44.1 s. Stopping at 44.15 s
    // therefore gives 30 + 30 + 1 events.
    platform::testing::RunSeconds(engine, 2 * 21.7 + 0.75);
    const auto events = scenes.TraceOf("background");
    ASSERT_EQ(events.size(), 61u);
    for (std::size_t i = 0; i < events.size(); ++i) {
        // The whole-number division gives the pass and the remainder the place in it: event 60 is
        // pass 2, place 0, due at 43.4 + 0.7 = 44.1 s.
        const double expected =
            21.7 * static_cast<double>(i / 30) + 0.7 * static_cast<double>(i % 30 + 1);
        EXPECT_NEAR(events[i]["t"].get<double>(), expected, 1e-6) << "pattern " << i;
        EXPECT_EQ(events[i]["tiles"].get<std::vector<int>>(), TraceOrder(*Patterns()[i % 30]));
    }
    EXPECT_NEAR(events[30]["t"].get<double>() - events[29]["t"].get<double>(), 1.4, 1e-6);
}

TEST_F(TracerFixture, LeavingTheSceneMidPatternStopsEveryLightAndLineAtOnce) {
    scenes.OpenTrace();
    engine.scenes.LoadSceneNow("Background");
    // Patterns start at 0.7, 1.4, 2.1 and 2.8 s and the next is due at 3.5 s, so the scene is left
    // between two starts, with tiles still lighting.
    platform::testing::RunSeconds(engine, 3.05);
    ASSERT_EQ(scenes.TraceOf("background").size(), 4u) << "four patterns under way";
    // Timers and effects must be running now, or finding none after the change would prove
    // nothing.
    ASSERT_GT(engine.scheduler.ActiveCount(), 0u);
    ASSERT_GT(engine.tweens.ActiveCount(), 0u);

    scenes.Load("Empty");
    EXPECT_EQ(engine.scheduler.ActiveCount(), 0u) << "no timer of the board is left";
    EXPECT_EQ(engine.tweens.ActiveCount(), 0u) << "no tile effect is left";
    EXPECT_EQ(engine.scenes.Find("Tile 0"), nullptr);
    // Runs well past the moment the fifth pattern was due, so a timer that survived would have
    // added an event.
    platform::testing::RunSeconds(engine, 3.0);
    EXPECT_EQ(scenes.TraceOf("background").size(), 4u);
    EXPECT_NE(engine.scenes.FindObjectOfType<BackgroundPatternStore>(), nullptr)
        << "the patterns stay for the next showing";
}

TEST_F(TracerFixture, LoadingTheSceneAgainPlaysTheSamePatternsFromTheFirst) {
    scenes.OpenTrace();
    engine.scenes.LoadSceneNow("Background");
    // A copy, so that the list read after the reload is compared with what it was before.
    const BackgroundPatternStore::PatternList before = Patterns();
    platform::testing::RunSeconds(engine, 5.0);
    scenes.Load("Background");
    // Load carries the change out at the end of the frame it runs, so the clock is read after it,
    // and the new board's times count from here. The events are counted after it too, which leaves
    // any from the old board's last frame out of the comparison.
    const double loaded = engine.clock.Time();
    const std::size_t shown = scenes.TraceOf("background").size();
    // Long enough for the patterns at 0.7 and 1.4 s, too short for the third at 2.1 s: exactly two
    // new events.
    platform::testing::RunSeconds(engine, 1.5);

    const auto events = scenes.TraceOf("background");
    ASSERT_EQ(events.size(), shown + 2);
    EXPECT_NEAR(events[shown]["t"].get<double>(), loaded + 0.7, 1e-6);
    EXPECT_EQ(events[shown]["tiles"].get<std::vector<int>>(), TraceOrder(*before[0]));
    EXPECT_EQ(events[shown + 1]["tiles"].get<std::vector<int>>(), TraceOrder(*before[1]));
    EXPECT_EQ(Patterns(), before);
    EXPECT_EQ(Tracer().patterns, before);
}

TEST_F(TracerFixture, RefusesABoardItCannotPlayTheStoredPatternsOn) {
    // This board has the right size, so only its place, on an object that is not under the
    // tracer's, can be the reason for the refusal.
    const nlohmann::json boardElsewhere = {
        {"objects",
         {{{"name", "Background"},
           {"components", {{{"type", "BackgroundPatternTracer"}, {"board", "@Elsewhere"}}}}},
          {{"name", "Elsewhere"},
           {"components",
            {{{"type", "Board"},
              {"tile", "templates/BackgroundTile"},
              {"columns", 10},
              {"rows", 16}}}}}}}};
    const nlohmann::json noBoard = {
        {"objects",
         {{{"name", "Background"}, {"components", {{{"type", "BackgroundPatternTracer"}}}}}}}};
    struct Case {
        const char* name;
        nlohmann::json scene;
        const char* complaint;
    };
    // 16 x 10 also makes 160 tiles, so counting tiles would not catch it; but with 16 to a row,
    // ids 10 apart no longer lie above one another and the stored paths would break up.
    const Case cases[] = {
        {"GameSized", {{"objects", {BackgroundObject(4, 5)}}}, "10 x 16"},
        {"Wide", {{"objects", {BackgroundObject(16, 10)}}}, "not 16 x 10"},
        {"Elsewhere", boardElsewhere, "must be on its object or under it"},
        {"NoBoard", noBoard, "needs a Board"},
    };
    for (const Case& c : cases) {
        scenes.Write(c.name, c.scene);
        try {
            engine.scenes.LoadSceneNow(c.name);
            // Reached only if the load did not throw. It records the failure without ending the
            // test, so the remaining cases are still tried.
            ADD_FAILURE() << c.name << " was loaded";
        } catch (const platform::SceneDataError& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find("Background: BackgroundPatternTracer"), std::string::npos)
                << message;
            EXPECT_NE(message.find(c.complaint), std::string::npos) << message;
        }
    }
}

} // namespace
} // namespace tileback
