// A round survives its player going away: while the window has lost the
// focus (or the page is hidden) its clock stands, touches count for nothing,
// and it goes on after a 3-2-1 exactly where it stood; a paused round's
// record replays to its score.
#include "GameRun.h"

#include "platform/ui/Text.h"
#include "play/RoundPause.h"
#include "protocol/RoundRecord.h"
#include "records/RoundArchive.h"
#include "replay/RoundReplay.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace tileback::testing {
namespace {

using Kind = platform::InputEvent::Kind;

RoundPause* Pause(GameRun& run) { return run.Engine().scenes.FindObjectOfType<RoundPause>(); }

// Runs one frame after pushing the event, so the change has been taken in when this returns. That
// frame belongs to every count of steps below.
void Focus(GameRun& run, bool in) {
    platform::InputEvent e;
    e.kind = in ? Kind::FocusGained : Kind::FocusLost;
    run.GetApp().Push(e);
    run.Frames(1);
}

TEST(RoundPause, AwayTheClockStandsAndTouchesCountForNothing) {
    GameRun run({});
    ASSERT_TRUE(run.RunUntilState(GameState::Play));
    // One tile is touched first, so the pause falls in the middle of a path.
    run.Slide({run.Front()[0]});
    Focus(run, false);
    RoundPause* pause = Pause(run);
    ASSERT_NE(pause, nullptr);
    EXPECT_TRUE(pause->Paused());
    const double stood = run.Time();
    const float score = run.Score()->score;
    const int expected = run.Tracer()->ExpectedTile();
    run.Frames(600);  // ten seconds away: longer than the idle hint's wait
    EXPECT_EQ(run.Time(), stood) << "the game clock stands";
    EXPECT_TRUE(pause->overlay->ActiveSelf());
    EXPECT_EQ(pause->countText->text, "Paused");
    // Touches the very tile the game waits for. It would score if the round were running, so an
    // unchanged score shows that the touch was ignored and not merely wrong.
    run.Slide({expected});
    EXPECT_EQ(run.Score()->score, score) << "a touch while away counts for nothing";
    EXPECT_EQ(run.Tracer()->ExpectedTile(), expected);
    const auto hints = run.TraceOf("cue");
    EXPECT_TRUE(std::none_of(hints.begin(), hints.end(),
                             [](const auto& e) { return e["kind"] == "hint"; }))
        << "no timer of the round ran";
}

// Counts every frame from the return of the focus to the end of the pause, and collects each new
// text of the countdown on the way.
TEST(RoundPause, BackItCountsThreeTwoOneThenGoesOnWhereItStood) {
    GameRun run({});
    ASSERT_TRUE(run.RunUntilState(GameState::Play));
    Focus(run, false);
    const double stood = run.Time();
    run.Frames(30);
    Focus(run, true);
    RoundPause* pause = Pause(run);
    std::vector<std::string> shown{pause->countText->text};
    // Starts at 1 because Focus has already run a frame. The limit of 400 in the loop ends the
    // test if the pause never does.
    int steps = 1;
    while (pause->Paused() && steps < 400) {
        run.Frames(1);
        ++steps;
        // The text is read only while still paused, and kept only when it differs from the last
        // one, so sixty frames of "3" give one entry.
        if (pause->Paused() && shown.back() != pause->countText->text) {
            shown.push_back(pause->countText->text);
        }
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"3", "2", "1"}));
    EXPECT_EQ(steps, 181) << "the step it came back in, then three seconds of steps";
    EXPECT_FALSE(pause->overlay->ActiveSelf());
    EXPECT_EQ(run.Time(), stood) << "no step of play since the pause";
    run.Frames(1);
    // Game time moves by a single frame of 1/60 second, so the time spent away is not made up in
    // one jump.
    EXPECT_NEAR(run.Time(), stood + 1.0 / 60, 1e-9) << "the next step plays";
    const auto paused = run.TraceOf("pause");
    const auto resumed = run.TraceOf("resume");
    ASSERT_EQ(paused.size(), 1u);
    ASSERT_EQ(resumed.size(), 1u);
    EXPECT_EQ(paused[0]["t"], resumed[0]["t"]) << "game time stood between them";
    // The pause is measured in frames and not in game time: 30 away, 1 in which the focus came
    // back and 180 of countdown make 211, or about 3.52 seconds.
    EXPECT_NEAR(resumed[0]["seconds"].get<double>(), (30 + 1 + 180) / 60.0, 1e-6);
    // Play goes on: a touch of the expected tile counts again.
    const float score = run.Score()->score;
    run.Slide({run.Front()[0]});
    EXPECT_GT(run.Score()->score, score);
}

// A second loss of focus during the countdown stays part of the same pause, so it neither ends the
// pause nor starts another.
TEST(RoundPause, AwayAgainDuringTheCountWaitsAndCountsFromThreeAgain) {
    GameRun run({});
    ASSERT_TRUE(run.RunUntilState(GameState::Play));
    Focus(run, false);
    Focus(run, true);
    run.Frames(90);
    RoundPause* pause = Pause(run);
    // One and a half seconds into the count, so the "3" has had its second and the "2" is half
    // over.
    EXPECT_EQ(pause->countText->text, "2");
    Focus(run, false);
    // Longer than a whole countdown of 180 frames: had the count gone on while away, the round
    // would be running by now.
    run.Frames(200);
    EXPECT_TRUE(pause->Paused());
    EXPECT_EQ(pause->countText->text, "Paused");
    Focus(run, true);
    EXPECT_EQ(pause->countText->text, "3");
    run.Frames(180);
    EXPECT_FALSE(pause->Paused());
    // One pause and one resume in the trace, although the focus was lost twice.
    EXPECT_EQ(run.TraceOf("pause").size(), 1u);
    EXPECT_EQ(run.TraceOf("resume").size(), 1u);
}

// The guided round is held as a round is: its steps wait for the player.
TEST(RoundPause, TheGuidedRoundWaitsWhileItsPlayerIsAway) {
    GameRun run({.scene = "HowToPlay"});
    run.Wait(1.0);
    Focus(run, false);
    RoundPause* pause = Pause(run);
    ASSERT_NE(pause, nullptr);
    EXPECT_TRUE(pause->Paused());
    const double stood = run.Time();
    const std::size_t steps = run.TraceOf("cue").size();
    run.Frames(600);
    EXPECT_EQ(run.Time(), stood);
    EXPECT_EQ(run.TraceOf("cue").size(), steps) << "no step of the guide while away";
    EXPECT_TRUE(pause->overlay->ActiveSelf());
    EXPECT_EQ(pause->countText->text, "Paused");
    Focus(run, true);
    run.Frames(180);
    EXPECT_FALSE(pause->Paused());
    EXPECT_FALSE(pause->overlay->ActiveSelf());
    run.Wait(3.0);
    EXPECT_GT(run.TraceOf("cue").size(), steps) << "the guide goes on";
}

// The title has no round to hold, so its clock runs on without focus and no pause is traced.
TEST(RoundPause, TheTitleDoesNotPause) {
    GameRun run({.scene = "Title"});
    run.Frames(2);
    Focus(run, false);
    const double before = run.Time();
    run.Frames(10);
    EXPECT_GT(run.Time(), before);
    EXPECT_TRUE(run.TraceOf("pause").empty());
}

// Plays a round with a pause in it, then replays its stored record and compares three scores: the
// one recorded, the one replayed and the one the game stored.
TEST(RoundPause, APausedRoundIsRecordedAndReplaysToItsScore) {
    GameRun run({.timeLimit = 6.0, .seed = 8, .autoplay = 0.8f});
    run.Play("4.0 focus out\n6.5 focus in\n");
    // Twenty seconds of frames cover the 6 second round, the 2.5 seconds away and the 3 second
    // countdown, with time left for the record to be written.
    run.Frames(60 * 20);
    ASSERT_EQ(run.TraceOf("record").size(), 1u);
    ASSERT_EQ(run.TraceOf("pause").size(), 1u);
    RoundArchive archive(run.DataDir().Path().string());
    const auto bytes = archive.Latest();
    ASSERT_TRUE(bytes);
    // The fifth byte of a record holds its version.
    EXPECT_EQ(static_cast<std::uint8_t>((*bytes)[4]), 2) << "a record of focus changes is version 2";
    const protocol::RoundRecord record = *protocol::RoundRecord::Decode(*bytes).record;
    int focusChanges = 0;
    for (const auto& e : record.events) {
        // Each comparison yields 0 or 1, so this counts the events that are focus changes.
        focusChanges += e.key == protocol::RoundRecord::kFocusOut ||
                        e.key == protocol::RoundRecord::kFocusIn;
    }
    EXPECT_EQ(focusChanges, 2);
    const RoundVerdict verdict =
        VerifyRound(*bytes, std::string(TILEBACK_SOURCE_DIR) + "/scenes-data");
    EXPECT_EQ(verdict.kind, RoundVerdict::Kind::Matches) << verdict.error;
    EXPECT_EQ(verdict.score, std::stoi(*Storage::Get(run.Engine(), "Score")));

    // Without its pause the same input is another round: the pause is part of it.
    protocol::RoundRecord unpaused = record;
    // Works on a copy and encodes it afresh, so the record differs from the stored one only in the
    // two events taken out.
    std::erase_if(unpaused.events, [](const auto& e) {
        return e.key == protocol::RoundRecord::kFocusOut || e.key == protocol::RoundRecord::kFocusIn;
    });
    EXPECT_NE(VerifyRound(unpaused.Encode(), std::string(TILEBACK_SOURCE_DIR) + "/scenes-data").kind,
              RoundVerdict::Kind::Matches);
}

} // namespace
} // namespace tileback::testing
