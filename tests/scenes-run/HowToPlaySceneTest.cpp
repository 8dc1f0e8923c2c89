// SPDX-License-Identifier: MIT
// The guided round of the real scene data, traced through by a scripted
// finger: its steps, what it shows at each, and that it keeps nothing.
#include "GameRun.h"

#include "platform/scene/SceneLoader.h"
#include "platform/ui/Text.h"
#include "platform/visual/SpriteRenderer.h"
#include "records/FirstLaunch.h"
#include "scenes/HowToPlayGuide.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace tileback::testing {
namespace {

using Step = HowToPlayGuide::Step;

// Each test gets a new fixture and so a new game, already started when the test body begins. The
// fixed seed keeps the paths the same from run to run.
struct HowToPlayScene : ::testing::Test {
    GameRun run{{.scene = "HowToPlay", .seed = 5}};

    // Dereferences without a check, so it may be called only while the guide's scene is loaded,
    // not after a test has left for the title or the game.
    HowToPlayGuide& Guide() { return *run.Engine().scenes.FindObjectOfType<HowToPlayGuide>(); }
    // The step is tested before any frame runs, so this returns at once if the guide is already
    // there. To wait for part 2's Trace step, part 1 must have left its own first.
    bool RunUntilStep(Step step, double seconds = 20.0) {
        return run.RunUntil([&] { return Guide().CurrentStep() == step; }, seconds);
    }
    std::vector<nlohmann::json> GuideCues() {
        std::vector<nlohmann::json> out;
        for (auto& e : run.TraceOf("cue")) {
            if (e["kind"] == "guide") {
                out.push_back(e);
            }
        }
        return out;
    }
    // The arrow's tile: the board's tile under its centre.
    int ArrowTile() {
        // Compares x and y only, within 0.01, so the arrow may lie at another depth than the
        // tiles. An arrow between tiles, or off the board, gives -1.
        const platform::Vec3 at = Guide().arrow->transform.Position();
        const auto& tiles = run.Tracer()->tiles;
        for (std::size_t i = 0; i < tiles.size(); ++i) {
            const platform::Vec3 p = tiles[i]->GetTransform().Position();
            if (std::abs(p.x - at.x) < 0.01f && std::abs(p.y - at.y) < 0.01f) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    // Traces the front path whole, waiting for the guide to take in each
    // completion (it does so in its next step).
    void TraceFront() {
        // The front path is read before the finger goes down; once the last tile is entered,
        // another path may be in front.
        run.Slide(run.Front());
        run.Frames(2);
    }
    // Shortens each guide cue to "step part/path", for example "trace 1/2" for path 2 of part 1. A
    // cue without a path counts as path 0, as in "part 1/0".
    std::vector<std::string> Steps() {
        std::vector<std::string> out;
        for (auto& cue : GuideCues()) {
            out.push_back(cue["step"].get<std::string>() + " " + std::to_string(cue["part"].get<int>()) +
                          "/" + std::to_string(cue.value("path", 0)));
        }
        return out;
    }
};

TEST_F(HowToPlayScene, AScriptedTraceGoesThroughBothPartsStepByStep) {
    PatternTracer* tracer = run.Tracer();
    ASSERT_NE(tracer, nullptr);
    EXPECT_EQ(tracer->Chain(), 3);
    EXPECT_EQ(tracer->BackNum(), 1);
    EXPECT_FALSE(tracer->Judging()) << "nothing counts before the path is shown";

    ASSERT_TRUE(RunUntilStep(Step::Trace));
    EXPECT_EQ(Guide().traceLine->text, "trace path 1 now");
    EXPECT_TRUE(Guide().traceLine->Object().ActiveInHierarchy());
    EXPECT_EQ(ArrowTile(), tracer->ExpectedTile()) << "the arrow stands on the tile to touch";
    // The hint comes before any touch, in the next frame.
    run.Frames(2);
    const auto hints = run.TraceOf("cue");
    ASSERT_TRUE(std::any_of(hints.begin(), hints.end(), [&](const nlohmann::json& e) {
        return e["kind"] == "hint" && e["tiles"] == run.Front();
    })) << "a hint of path 1 from the first moment";

    // Half of path 1: path 2 lights up, the arrow moves on, pointing the way.
    const std::vector<int> first = run.Front();
    // One tile makes a press and a release with no move between. The path stays in front with its
    // first tile done, and the trace goes on from first[1] below.
    run.Slide({first[0]});
    EXPECT_EQ(Guide().PathsShown(), 2);
    EXPECT_EQ(ArrowTile(), first[1]);
    const platform::Vec3 from = tracer->tiles[first[1]]->GetTransform().Position();
    const platform::Vec3 to = tracer->tiles[first[2]]->GetTransform().Position();
    // Cosine and sine are compared rather than the angle, so that -90 and 270 degrees count as the
    // same direction. Dividing by 1.7 gives a direction of length 1 for neighbours 1.7 apart: a
    // step of (1.7, 0) becomes (1, 0), which is angle 0.
    const float angle = Guide().arrow->transform.localEulerAngles.z;
    EXPECT_NEAR(std::cos(angle * 3.14159265f / 180.0f), (to.x - from.x) / 1.7f, 1e-4f);
    EXPECT_NEAR(std::sin(angle * 3.14159265f / 180.0f), (to.y - from.y) / 1.7f, 1e-4f);
    // A lifted finger does not lose the first tile: the remaining two complete path 1, and the
    // guide's line moves on to path 2.
    run.Slide({first[1], first[2]});
    run.Frames(2);
    EXPECT_EQ(Guide().traceLine->text, "trace path 2 now");
    // Paths 2 and 3, the last two that part 1 asks for.
    TraceFront();
    TraceFront();

    // Part 1 is done: the judging closes, and after the pause part 2 starts over at 2 back.
    EXPECT_EQ(Guide().CurrentStep(), Step::Wait);
    EXPECT_FALSE(tracer->Judging());
    EXPECT_FALSE(Guide().arrow->ActiveSelf());
    // Counts from the trace file at each call, so the counts taken before and after the pause can
    // be compared.
    auto hintCount = [&] {
        const auto all = run.TraceOf("cue");
        return std::count_if(all.begin(), all.end(),
                             [](const nlohmann::json& e) { return e["kind"] == "hint"; });
    };
    const auto hintsBefore = hintCount();
    ASSERT_TRUE(RunUntilStep(Step::Watch, 5.0));
    EXPECT_EQ(hintCount(), hintsBefore)
        << "the pause is longer than the idle wait, and no hint of a path left over comes";
    EXPECT_EQ(Guide().Part(), 2);
    EXPECT_EQ(tracer->BackNum(), 2);
    EXPECT_EQ(tracer->patternQueue.size(), 2u);
    EXPECT_EQ(run.Score()->backNum, 2) << "the score follows the part's rules";
    // At 2 back, tracing starts only when two paths have been shown, so PathsShown is 2 here,
    // counted anew for this part.
    ASSERT_TRUE(RunUntilStep(Step::Trace));
    EXPECT_EQ(Guide().traceLine->text, "trace path 1 now");
    EXPECT_EQ(Guide().PathsShown(), 2);
    for (int k = 1; k <= 3; ++k) {
        TraceFront();
    }
    EXPECT_EQ(Guide().CurrentStep(), Step::Done);
    EXPECT_TRUE(Guide().donePanel->ActiveSelf());

    // Every step said what it was, in order, path by path.
    EXPECT_EQ(Steps(), (std::vector<std::string>{
                           "shown 1/1", "trace 1/1", "shown 1/2", "trace 1/2", "shown 1/3",
                           "trace 1/3", "shown 1/4", "part 1/0",
                           "shown 2/1", "shown 2/2", "trace 2/1", "shown 2/3", "trace 2/2",
                           "shown 2/4", "trace 2/3", "shown 2/5", "done 2/0"}));
    // The indices follow the list above, from 0: cue 1 is "trace 1/1", cue 2 is "shown 1/2" and
    // cue 12 is "trace 2/2". A step added or dropped there shifts them.
    const auto cues = GuideCues();
    EXPECT_EQ(cues[1]["line"], "trace path 1 now");
    EXPECT_EQ(cues[1]["backNum"], 1);
    EXPECT_EQ(cues[2]["text"], "Path 2 lights up as you start. Finish path 1, 1 path before it.");
    EXPECT_EQ(cues[12]["backNum"], 2);
    EXPECT_EQ(cues.back()["text"],
              "You've got it! Trace the path shown 2 paths before the newest.");
    EXPECT_EQ(Guide().sentence->text, cues.back()["text"]);
}

// Paths show slower than in the game, each with its number on its first
// tile, which fades once the path has been seen.
TEST_F(HowToPlayScene, EachPathShownCarriesItsNumberOnItsFirstTile) {
    ASSERT_TRUE(run.RunUntil([&] { return Guide().PathsShown() == 1; }));
    platform::GameObject* badge = Guide().badges[0];
    EXPECT_TRUE(badge->ActiveSelf());
    EXPECT_EQ(badge->GetComponentInChildren<platform::Text>()->text, "1");
    const int tile = run.Front().front();
    // Despite its name, this is the tile's centre, in screen pixels. Screen y grows downwards, so
    // a smaller x and a smaller y mean up and to the left.
    const platform::Vec2 corner = run.TileScreen(tile);
    const platform::Vec3 at = badge->transform.Position();
    EXPECT_LT(at.x, corner.x);
    EXPECT_LT(at.y, corner.y) << "to the upper left of the tile's centre";
    EXPECT_GT(at.x, corner.x - 60.0f);
    // The game's opening shows a path of three tiles over 0.4 s; the guide over 0.8 s.
    ASSERT_TRUE(run.RunUntil([&] { return run.TraceOf("effect").size() == 3; }, 2.0));
    const auto shown = run.TraceOf("effect");
    // One tile lights every 0.8 / 3 s, so the first and third are 2 * 0.8 / 3 = 0.533 s apart. At
    // the game's own 0.4 s it would be 0.267 s, far outside the tolerance of 0.02.
    EXPECT_NEAR(shown[2]["t"].get<double>() - shown[0]["t"].get<double>(), 2 * 0.8 / 3, 0.02);
    run.Wait(HowToPlayGuide::kBadgeHold + HowToPlayGuide::kBadgeFade);
    EXPECT_FALSE(badge->ActiveSelf());
}

// The mistake the rule is there for: tracing the newest path instead.
TEST_F(HowToPlayScene, AWrongTileOnTheNewerPathSaysWhichPathItIs) {
    ASSERT_TRUE(RunUntilStep(Step::Trace));
    const std::vector<int> first = run.Front();
    // Path 2 lights up only once path 1 has been started, so without this touch there would be no
    // newer path to stray onto.
    run.Slide({first[0]});
    // This reference, and the iterator found through it, point into the tracer's live list. They
    // stay good here because no path is completed before their last use.
    const std::vector<int>& newest = run.Tracer()->patternCache.back();
    // Paths may share tiles. Only a tile that is on the newest path and not on path 1 is certain
    // to be the mistake meant here.
    const auto off = std::find_if(newest.begin(), newest.end(), [&](int t) {
        return std::find(first.begin(), first.end(), t) == first.end();
    });
    ASSERT_NE(off, newest.end());
    run.Slide({*off});
    const auto cues = GuideCues();
    ASSERT_EQ(cues.back()["step"], "mistake");
    EXPECT_EQ(cues.back()["tile"], *off);
    EXPECT_EQ(cues.back()["text"], "That tile is on path 2, a newer one. Trace path 1 first.");
    EXPECT_EQ(Guide().traceLine->text, "trace path 1 now") << "still path 1";
    EXPECT_EQ(Guide().sentence->text, cues.back()["text"]);
}

// The guide leaves no score behind: no result screen, no best, no history,
// no record, no registration; only its own mark that it was seen.
TEST_F(HowToPlayScene, ItRegistersNothingAndKeepsNoBest) {
    ASSERT_TRUE(RunUntilStep(Step::Trace));
    // Three paths make up a part. The third leaves the guide in its Wait step, so the wait for
    // Trace below really reaches part 2.
    for (int i = 0; i < 3; ++i) {
        TraceFront();
    }
    ASSERT_TRUE(RunUntilStep(Step::Trace, 10.0));
    for (int i = 0; i < 3; ++i) {
        TraceFront();
    }
    ASSERT_EQ(Guide().CurrentStep(), Step::Done);
    // With a score above zero there was something to keep, which gives the empty checks below
    // their meaning.
    EXPECT_GT(run.Score()->GetScore(), 0);
    // Leaves time for anything that would be sent or saved with a delay after the end.
    run.Wait(4.0);
    for (const char* type : {"request", "result", "round", "record"}) {
        EXPECT_TRUE(run.TraceOf(type).empty()) << type;
    }
    EXPECT_FALSE(Storage::Contains(run.Engine(), "Score"));
    std::vector<std::string> kept;
    // The walk lists directories as well as files, so even an empty folder left behind would fail
    // the comparison.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(run.DataDir().Path())) {
        kept.push_back(std::filesystem::relative(entry.path(), run.DataDir().Path()).string());
    }
    EXPECT_EQ(kept, (std::vector<std::string>{FirstLaunch::kGuideSeenName}));

    // The script's time 0 is the moment of this call, not the start of the run.
    run.Play("0 tap GuideTitleButton\n");
    ASSERT_TRUE(run.RunUntil([&] { return run.Engine().scenes.Current()->Name() == "Title"; }, 2.0));
}

TEST_F(HowToPlayScene, TheBackKeyLeavesForTheTitle) {
    ASSERT_TRUE(RunUntilStep(Step::Trace));
    run.Play("0 key Escape\n");
    ASSERT_TRUE(run.RunUntil([&] { return run.Engine().scenes.Current()->Name() == "Title"; }, 2.0));
}

TEST_F(HowToPlayScene, PlayAtTheEndStartsAGameOfTheStoredSettings) {
    ASSERT_TRUE(RunUntilStep(Step::Trace));
    // After part 1 the loop waits for part 2 to reach its Trace step. After part 2 no such step
    // follows, so the wait is skipped by the left side of the condition.
    for (int part = 0; part < 2; ++part) {
        for (int i = 0; i < 3; ++i) {
            TraceFront();
        }
        ASSERT_TRUE(part == 1 || RunUntilStep(Step::Trace, 10.0));
    }
    ASSERT_EQ(Guide().CurrentStep(), Step::Done);
    auto* label = run.Engine().scenes.Find("GuidePlayButton")->GetComponentInChildren<platform::Text>();
    EXPECT_EQ(label->text, "Play 4 \xC2\xB7 2") << "the game's defaults, as nothing was chosen";
    run.Play("0 tap GuidePlayButton\n");
    ASSERT_TRUE(run.RunUntil([&] { return run.Engine().scenes.Current()->Name() == "Main"; }, 2.0));
    // The tracer is looked up again after the change of scene; one fetched earlier would belong to
    // the guide's scene.
    EXPECT_EQ(run.Tracer()->Chain(), 4);
    EXPECT_EQ(run.Tracer()->BackNum(), 2);
}

// A tracer's own settings are checked when its scene loads.
TEST(HowToPlaySceneData, ATracerSettingOutOfRangeFailsTheLoadNamingTheField) {
    // The Title scene is there only to provide an engine with a working loader; the scene under
    // test is built from the JSON below.
    GameRun run({.scene = "Title"});
    for (const char* bad : {R"("backNum": 11)", R"("chain": 21)", R"("slowdown": 0.5)"}) {
        SCOPED_TRACE(bad);
        // The closing text ends, in order, the component, the component list, the object, the
        // object list and the root. Each piece must therefore be a single field without a trailing
        // comma.
        const nlohmann::json node = nlohmann::json::parse(
            std::string(R"({"objects": [{"name": "T", "components": [{"type": "PatternTracer", )") +
            bad + "}]}]}");
        try {
            run.Engine().loader.BuildScene("Bad", node, "Bad.json");
            // Records the failure without leaving the test, so the remaining fields are still
            // tried.
            ADD_FAILURE() << "loaded";
        } catch (const platform::SceneDataError& e) {
            // Cuts out the name between the first two quotes. For "backNum": 11 the second quote
            // is at index 8, so 7 characters are taken from index 1, which gives backNum.
            const std::string field = std::string(bad).substr(1, std::string(bad).find('"', 1) - 1);
            EXPECT_NE(std::string(e.what()).find(field), std::string::npos) << e.what();
        }
    }
}

} // namespace
} // namespace tileback::testing
