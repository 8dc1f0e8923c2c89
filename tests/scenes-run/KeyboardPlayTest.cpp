// SPDX-License-Identifier: MIT
// The game without a pointer, on the real scenes: the arrows move a
// highlighted tile and a held Space traces from it, judged as a finger is;
// Tab moves a visible focus over the buttons and Return or Space presses them.
#include "GameRun.h"

#include "platform/core/SoundService.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "play/BoardCursor.h"
#include "records/RoundArchive.h"
#include "replay/RoundReplay.h"
#include "scenes/TitleSceneUI.h"
#include "settings/PlayerSettings.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tileback::testing {
namespace {

using Kind = platform::InputEvent::Kind;

// Runs exactly one frame for each event. A KeyDown sent without its KeyUp leaves the key held over
// the following calls, which is how Space and Shift are held down here.
void Key(GameRun& run, Kind kind, const std::string& name) {
    platform::InputEvent e;
    e.kind = kind;
    e.text = name;
    run.GetApp().Push(e);
    run.Frames(1);
}
// A key pressed, and released in the next frame.
void Tap(GameRun& run, const std::string& name) {
    Key(run, Kind::KeyDown, name);
    Key(run, Kind::KeyUp, name);
}

BoardCursor* Cursor(GameRun& run) { return run.Engine().scenes.FindObjectOfType<BoardCursor>(); }

// The arrows that take the cursor from where it is to `tile` (columns first).
void MoveTo(GameRun& run, int tile) {
    BoardCursor* cursor = Cursor(run);
    // Works from the cursor's actual tile each time instead of counting steps, because the first
    // arrow may only show the highlight without moving it. The longest way is 3 columns and 4
    // rows, so 20 taps are ample and a stuck cursor cannot loop forever.
    for (int guard = 0; cursor->TileId() != tile && guard < 20; ++guard) {
        const int at = cursor->TileId();
        // Tiles are numbered along rows of 4. From 9 (column 1, row 2) to 3 (column 3, row 0), dx
        // is 2 and dy is -2, which gives Right twice, then Up twice.
        const int dx = tile % 4 - at % 4;
        const int dy = tile / 4 - at / 4;
        Tap(run, dx < 0 ? "Left" : dx > 0 ? "Right" : dy < 0 ? "Up" : "Down");
    }
    // A failed ASSERT leaves only this helper; the calling test goes on from wherever the cursor
    // stands.
    ASSERT_EQ(cursor->TileId(), tile);
}

// One arrow from a tile to its neighbour.
std::string ArrowBetween(int from, int to) {
    // Valid for neighbours only: a pair that is not left, right or up of one another comes out as
    // Down.
    return to == from - 1 ? "Left" : to == from + 1 ? "Right" : to == from - 4 ? "Up" : "Down";
}

// Traces `tiles` (neighbours in turn) with Space held, then lets go.
void TraceByKeys(GameRun& run, const std::vector<int>& tiles) {
    MoveTo(run, tiles.front());
    // The cursor has to be on the first tile before Space goes down, since the trace starts where
    // the cursor is. Each arrow tapped while it is held then enters one more tile.
    Key(run, Kind::KeyDown, "Space");
    for (std::size_t i = 1; i < tiles.size(); ++i) {
        Tap(run, ArrowBetween(tiles[i - 1], tiles[i]));
    }
    Key(run, Kind::KeyUp, "Space");
    run.Frames(2);
}

TEST(KeyboardPlay, TheFirstArrowShowsTheHighlightWhereItStandsAndTheNextOnesMoveIt) {
    GameRun run({});
    BoardCursor* cursor = Cursor(run);
    ASSERT_NE(cursor, nullptr);
    ASSERT_NE(cursor->highlight, nullptr);
    EXPECT_FALSE(cursor->highlight->ActiveSelf()) << "hidden until the keyboard is used";
    const int start = cursor->TileId();
    Tap(run, "Right");
    EXPECT_TRUE(cursor->highlight->ActiveSelf());
    EXPECT_EQ(cursor->TileId(), start);
    // From tile 9 (second column, third row): a table of moves and edges.
    struct Case {
        const char* key;
        int to;
    };
    // The repeated 11 and the repeated 3 are the edges: Right in the last column and Up in the top
    // row leave the cursor where it is, without wrapping round.
    for (const Case c : {Case{"Right", 10}, {"Right", 11}, {"Right", 11}, {"Up", 7}, {"Up", 3},
                         {"Up", 3}, {"Left", 2}, {"Down", 6}}) {
        Tap(run, c.key);
        EXPECT_EQ(cursor->TileId(), c.to) << c.key;
    }
    const platform::Vec3 tile = run.Tracer()->tiles[6]->GetTransform().Position();
    const platform::Vec3 ring = cursor->highlight->transform.Position();
    EXPECT_EQ(ring.x, tile.x);
    EXPECT_EQ(ring.y, tile.y);
}

TEST(KeyboardPlay, SpaceHeldTracesAPathThatIsAcceptedAsAFingersIs) {
    GameRun run({});
    ASSERT_TRUE(run.RunUntilState(GameState::Play));
    const std::vector<int> path = run.Front();
    TraceByKeys(run, path);
    // The tiles and the completion bonus together; a chain of 4 at 2 back floats "+11 bonus", so
    // about 20 comes from the tiles themselves.
    EXPECT_NEAR(run.Score()->score, 31.3137f, 1e-3) << "N = 2, L = 4, traced without a wrong tile";
    std::vector<int> entered;
    for (const auto& e : run.TraceOf("enter")) {
        entered.push_back(e["tile"]);
    }
    EXPECT_EQ(entered, path) << "each tile entered once, in order, before its judging";
    const auto bonus = run.TraceOf("cue");
    EXPECT_TRUE(std::any_of(bonus.begin(), bonus.end(), [](const auto& e) { return e["kind"] == "bonus"; }));
    EXPECT_NE(run.Front(), path) << "the path was completed and the next one is in front";
    EXPECT_FALSE(Cursor(run)->Pressing());
}

TEST(KeyboardPlay, AWrongTileByTheKeysCostsWhatAFingersDoes) {
    GameRun run({});
    ASSERT_TRUE(run.RunUntilState(GameState::Play));
    const std::vector<int> path = run.Front();
    // Leaves the cursor on path[1] with Space released, so the next press starts from there
    // without another move.
    TraceByKeys(run, {path[0], path[1]});
    const float before = run.Score()->score;
    // A neighbour of the second tile that is not the third: wrong.
    const int at = path[1];
    int wrong = -1;
    // The side neighbours need the column test: right of tile 7 would be 8, which is in the next
    // row. Above and below need only the range test that follows, as 3 - 4 and 17 + 4 both fall
    // outside 0 to 19.
    for (const int n : {at - 4, at + 4, at % 4 ? at - 1 : -1, at % 4 != 3 ? at + 1 : -1}) {
        if (n >= 0 && n < 20 && n != path[2] && n != path[0]) {
            wrong = n;
        }
    }
    // A corner tile has only two neighbours, and both could be on the path, which would leave no
    // wrong tile to try.
    ASSERT_GE(wrong, 0);
    Key(run, Kind::KeyDown, "Space");
    Tap(run, ArrowBetween(at, wrong));
    Key(run, Kind::KeyUp, "Space");
    run.Frames(2);
    // Exactly one percent, taken once: pressing Space again on path[1], already traced, costs
    // nothing.
    EXPECT_FLOAT_EQ(run.Score()->score, before * 0.99f);
    EXPECT_EQ(run.Tracer()->ExpectedTile(), path[2]) << "the expected tile stays";
}

TEST(KeyboardPlay, ARoundTracedByTheKeysIsRecordedAndReplaysToItsScore) {
    GameRun run({.timeLimit = 6.0});
    ASSERT_TRUE(run.RunUntilState(GameState::Play));
    TraceByKeys(run, run.Front());
    // Reads the front path again, as the first trace has brought a new one forward.
    TraceByKeys(run, run.Front());
    // Two clean paths at about 31.31 each make about 62.63, so both must have counted.
    ASSERT_GT(run.Score()->score, 60.0f);
    // Runs well past the 6 s limit, so that the round has ended and its record is written before
    // the archive is opened.
    run.Frames(60 * 12);
    ASSERT_EQ(run.TraceOf("record").size(), 1u);
    RoundArchive archive(run.DataDir().Path().string());
    const auto bytes = archive.Latest();
    ASSERT_TRUE(bytes);
    // Plays the recorded bytes again over the same scene data. The score it reaches has to agree
    // with the one the live run stored.
    const RoundVerdict verdict = VerifyRound(*bytes, std::string(TILEBACK_SOURCE_DIR) + "/scenes-data");
    EXPECT_EQ(verdict.kind, RoundVerdict::Kind::Matches) << verdict.error;
    EXPECT_EQ(verdict.score, std::stoi(*Storage::Get(run.Engine(), "Score")));
    EXPECT_GT(verdict.score, 60);
}

TEST(KeyboardPlay, TheGuidedRoundIsPlayedByTheKeysToo) {
    GameRun run({.scene = "HowToPlay", .seed = 5});
    ASSERT_NE(Cursor(run), nullptr);
    // Keys pressed before the judging opens would not count, so the test waits for it. The null
    // check comes first because the condition is also tested before the first frame.
    ASSERT_TRUE(run.RunUntil([&] { return run.Tracer() && run.Tracer()->Judging(); }, 20.0));
    const std::vector<int> path = run.Front();
    const std::size_t before = run.Tracer()->patternCache.size();
    TraceByKeys(run, path);
    std::vector<int> entered;
    for (const auto& e : run.TraceOf("enter")) {
        entered.push_back(e["tile"]);
    }
    EXPECT_EQ(entered, path);
    EXPECT_GT(run.Score()->score, 0.0f);
    // Either change will do. If one path leaves while another is added, the size stays the same
    // and only the front differs.
    EXPECT_TRUE(run.Tracer()->patternCache.size() != before || run.Front() != path)
        << "the path was taken as traced";
}

// Gives null both when no object has this name and when the object has no button.
platform::Button* ButtonNamed(GameRun& run, const std::string& name) {
    platform::GameObject* o = run.Engine().scenes.Find(name);
    return o ? o->GetComponent<platform::Button>() : nullptr;
}

std::string FocusName(GameRun& run) {
    // The list holds components of exactly this type, which is what makes the cast below valid.
    for (platform::Component* c : run.Engine().scenes.ComponentsOfExactType<platform::Button>()) {
        if (static_cast<platform::Button*>(c)->KeyboardFocused()) {
            return c->Object().Name();
        }
    }
    return "";
}

// Tab until the focus is on `name`; the names passed on the way.
std::vector<std::string> TabTo(GameRun& run, const std::string& name) {
    // The list ends with the target itself, and is empty if the focus was already there. A dozen
    // tabs is the limit, so a name that is never reached fails instead of looping.
    std::vector<std::string> seen;
    for (int i = 0; i < 12 && FocusName(run) != name; ++i) {
        Tap(run, "Tab");
        seen.push_back(FocusName(run));
    }
    // An EXPECT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(FocusName(run), name);
    return seen;
}

TEST(KeyboardButtons, TabAndReturnOnTheTitleChooseASettingAndStartTheGame) {
    GameRun run({.scene = "Title"});
    run.Wait(0.5);
    EXPECT_EQ(FocusName(run), "") << "no focus before the keyboard is used";
    const std::vector<std::string> first = TabTo(run, "Start");
    for (const std::string& name : first) {
        // Searching backwards from position 0 can match only at the very start, so this is a test
        // for a prefix.
        EXPECT_EQ(name.rfind("Chain", 0), std::string::npos) << "the screens beside wait unvisited";
        EXPECT_EQ(name.rfind("BackNum", 0), std::string::npos) << name;
    }
    Tap(run, "Return");
    auto* title = run.Engine().scenes.FindObjectOfType<TitleSceneUI>();
    ASSERT_TRUE(run.RunUntil([&] { return title->CurrentScreen() == 1; }, 2.0));
    // Only the screen in view is visited: its chain buttons and the arrow back.
    std::vector<std::string> visited;
    // Eight tabs for four possible stops, so the focus also has to come round past the end without
    // leaving the screen. A tab that left nothing focused would fail too, as its name would be
    // empty.
    for (int i = 0; i < 8; ++i) {
        Tap(run, "Tab");
        visited.push_back(FocusName(run));
    }
    for (const std::string& name : visited) {
        EXPECT_TRUE(name == "Chain4" || name == "Chain5" || name == "Chain6" || name == "LeftArrow")
            << name;
    }
    TabTo(run, "Chain5");
    Tap(run, "Space");
    EXPECT_EQ(Storage::Get(run.Engine(), "Chain"), "5");
    ASSERT_TRUE(run.RunUntil([&] { return title->CurrentScreen() == 2; }, 2.0));
    TabTo(run, "BackNum3");
    // Shift+Tab goes back, Tab forward again.
    Key(run, Kind::KeyDown, "Left Shift");
    // Shift is still down here; it is released only after the focus has been checked.
    Tap(run, "Tab");
    EXPECT_NE(FocusName(run), "BackNum3");
    Key(run, Kind::KeyUp, "Left Shift");
    Tap(run, "Tab");
    EXPECT_EQ(FocusName(run), "BackNum3");
    Tap(run, "Return");
    ASSERT_TRUE(run.RunUntil([&] {
        // The check for null covers a moment during the change when no scene is current.
        return run.Engine().scenes.Current() && run.Engine().scenes.Current()->Name() == "Main";
    }, 3.0));
    EXPECT_EQ(Storage::Get(run.Engine(), "BackNum"), "3");
}

TEST(KeyboardButtons, AFingerOrAnArrowTakesTheFocusAway) {
    GameRun run({.scene = "Title"});
    run.Wait(0.5);
    for (const char* away : {"finger", "Left"}) {
        Tap(run, "Tab");
        // Without a focus to begin with, the empty name expected below would prove nothing.
        ASSERT_NE(FocusName(run), "") << away;
        if (std::string(away) == "finger") {
            // Down on the empty corner below the menu.
            run.Push(Kind::PointerDown, {30.0f, 930.0f});
        } else {
            Tap(run, away);
        }
        EXPECT_EQ(FocusName(run), "") << away;
        // Sent in both rounds, so that the finger put down in the first is lifted before the
        // second begins.
        run.Push(Kind::PointerUp, {30.0f, 930.0f});
    }
}

TEST(KeyboardButtons, TheFocusedButtonWearsARing) {
    // Drawing has to be switched on for this run, since the test reads pixels from the screenshot.
    GameRun run({.scene = "Title", .draw = true});
    run.Wait(0.6);
    platform::Button* start = ButtonNamed(run, "Start");
    ASSERT_NE(start, nullptr);
    auto* rect = start->Object().GetComponent<platform::RectTransform>();
    const auto corners = rect->ScreenCorners();
    // Takes the extremes over all corners, so the result does not depend on the order in which
    // they are listed.
    float top = corners[0].y, x0 = corners[0].x, x1 = corners[0].x;
    for (const auto& p : corners) {
        top = std::min(top, p.y);
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
    }
    // Just above the button's top edge, halfway along it.
    const int x = static_cast<int>((x0 + x1) / 2);
    // Seven pixels above the edge is outside the button's own face, so the colour there can come
    // from the ring but not from the button.
    const int y = static_cast<int>(top) - 7;
    auto ringLike = [](platform::Color c) { return c.r > 0.9f && c.g > 0.7f && c.b < 0.45f; };
    // Shows that the background is not already of that colour, so the second reading can only pass
    // through the focus.
    EXPECT_FALSE(ringLike(run.GetApp().Screenshot().At(x, y)));
    TabTo(run, "Start");
    run.Frames(1);
    EXPECT_TRUE(ringLike(run.GetApp().Screenshot().At(x, y)));
}

// The slider takes no focus; the buttons either side of it do, and step the
// volume by tens, as a tap on them does, within 0 to 100.
TEST(KeyboardButtons, TheVolumeIsSteppedByTheButtonsBesideItsSlider) {
    // Declared before the run and so destroyed after it: the directory is there for as long as the
    // game may write to it.
    platform::testing::TempDirectory dir("tileback-volume-keys");
    GameRun run({.scene = "Settings", .dataDir = dir.Path().string()});
    run.Wait(0.5);
    auto* slider = run.Engine().scenes.FindObjectOfType<platform::Slider>();
    auto* shown = run.Engine().scenes.Find("VolumeValue")->GetComponent<platform::Text>();
    // Asks the settings again at every call, so each check sees the value after the last press.
    const auto volume = [&] { return Settings::Of(run.Engine()).Current().volume; };
    ASSERT_EQ(volume(), 80);
    TabTo(run, "VolumeDown");
    Tap(run, "Space");
    // From 80, one step down gives 70; the two steps up that follow give 90.
    EXPECT_EQ(volume(), 70);
    TabTo(run, "VolumeUp");
    Tap(run, "Return");
    Tap(run, "Return");
    EXPECT_EQ(volume(), 90);
    EXPECT_EQ(shown->text, "90");
    EXPECT_FLOAT_EQ(slider->Value(), 90.0f);
    // From 90 the first tap reaches 100 and the second must change nothing. The wait of 0.8 s
    // covers both taps.
    run.Play("0 tap VolumeUp\n0.3 tap VolumeUp\n");
    run.Wait(0.8);
    EXPECT_EQ(volume(), 100) << "no further than the top";
    // From between two steps, to the step below.
    Settings::Of(run.Engine()).Set([&] {
        // Starts from a copy of the current settings, so only the volume changes.
        PlayerSettings s = Settings::Of(run.Engine()).Current();
        s.volume = 3;
        return s;
    }());
    run.Play("0 tap VolumeDown\n0.3 tap VolumeDown\n");
    run.Wait(0.8);
    // The first tap takes 3 to 0 rather than to -7, and the second finds the volume already at the
    // bottom.
    EXPECT_EQ(volume(), 0);
    const auto* sounds = run.Engine().services.Find<platform::SoundService>();
    ASSERT_NE(sounds, nullptr);
    EXPECT_EQ(sounds->Volume(), 0) << "what is heard follows";
}

} // namespace
} // namespace tileback::testing
