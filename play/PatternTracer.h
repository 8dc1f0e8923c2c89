// SPDX-License-Identifier: MIT
#pragma once

#include "board/Pattern.h"
#include "board/PatternGenerator.h"
#include "platform/core/Disposable.h"
#include "platform/core/Event.h"
#include "platform/rx/Observable.h"
#include "platform/rx/Subject.h"
#include "platform/scene/Component.h"
#include "platform/scene/ComponentRegistry.h"

#include <deque>
#include <memory>
#include <vector>

namespace tileback {

class Board;
class GameController;
class ScoreManager;
class Tile;

// The per-tile effects a presentation or the judging starts.
enum class TileEffect { Mark, Hint, CorrectTouch, IncorrectTouch, PatternCorrect };

// The heart of a game: keeps the queue of patterns shown but not yet traced,
// shows patterns on the board, and judges every tile the player's finger
// enters. The player traces the oldest shown pattern that is not complete,
// the one shown N patterns before the newest.
//
// Judging: five consumers, each with its own instance of the accepted-touch
// stream, receive every touch in this order, each finishing before the next:
// the idle hint, the wrong touch, the completion, the trace line and the
// advance. A later consumer sees what an earlier one changed for the same touch.
//
// The game scene's tracer takes its settings from the scene-shared store and
// judges while its game controller is in Play. The guided round sets its
// own (scene fields "chain", "backNum" and a "slowdown" of the showings),
// has no game controller and opens the judging itself, and starts over at
// another back number on the same board.
class PatternTracer : public platform::Component {
public:
    static void Register(platform::ComponentRegistry& registry);

    void Awake() override;
    void OnDestroy() override;

    // Shows the N queued patterns 1.3 s apart (times the slowdown), then
    // raises PriorNRunEnded that long after the last one.
    void StartPriorNRun();
    // Starts afresh on the same board at back number `n` (1 to 10): the queue
    // is refilled with n new patterns, waiting for StartPriorNRun, and no hint
    // loop or idle wait is left from before. Call it between patterns (no tile
    // of the front pattern traced) while touches do not count; the judging
    // attached at set-up goes on.
    void StartOver(int n);
    // Starts the hint loop now instead of after an idle wait: the front
    // pattern's tiles are hinted in the next frame, then every 2 s until a
    // touch is accepted.
    void StartHints();

    // Whether touches count now: while the game controller is in Play, or,
    // for a tracer without one, while its owner has opened the judging.
    bool Judging() const;
    // Opens or closes the judging of a tracer without a game controller.
    // Closing it also ends the hints: no loop runs on, and no wait begun
    // by the last touch starts one.
    void SetJudging(bool open);

    // The tile expected next (top of the front pattern), or -1 if there is none.
    int ExpectedTile() const;
    int Chain() const { return chain_; }
    // The board's size: tile ids run row by row, Columns() to a row.
    int Columns() const { return columns_; }
    int Rows() const { return rows_; }
    int BackNum() const { return backNum_; }

    platform::Event PriorNRunEnded;
    // What the player is told besides the tiles' own effects, raised as the
    // judging decides it: a correct touch (its tile, once a touch), a wrong
    // touch (its tile), a completed pattern (the bonus it earned, after that
    // touch's correct touch), a hint showing (the tiles it shows, expected first).
    platform::rx::Subject<int> onCorrectTouch;
    platform::rx::Subject<int> onWrongTouch;
    platform::rx::Subject<float> onPatternBonus;
    platform::rx::Subject<std::vector<int>> onHintShown;
    // A pattern's showing began (in the opening run, or at the first tile of
    // the pattern before it): its tiles in trace order.
    platform::rx::Subject<std::vector<int>> onPatternShown;
    ScoreManager* scoreManager = nullptr;
    // Optional: without one, touches count while SetJudging(true) holds.
    GameController* gameController = nullptr;
    // The board whose tiles are traced; tile i is its "Tile i".
    Board* board = nullptr;
    std::vector<Tile*> tiles;
    std::unique_ptr<PatternGenerator> patternGenerator;
    std::deque<Pattern> patternQueue;
    // Parallel to patternQueue: each pattern's tiles in trace order, never consumed.
    std::deque<std::vector<int>> patternCache;
    // Settings of the scene's own; 0 takes the one in the store.
    int fixedChain = 0;
    int fixedBackNum = 0;
    // How many times slower than the game's (0.4 s a showing, 1.3 s between
    // the opening run's showings, the hint's pace alike) patterns are shown.
    float slowdown = 1.0f;

private:
    void StartTrace(double time, const Pattern& pattern, bool drawLine, TileEffect effect);
    void Emit(Tile& tile, TileEffect effect);
    void DrawLine(int from, int to);
    void Enqueue(Pattern pattern);
    // Fills the queue with backNum_ patterns, each avoiding the ones before it.
    void FillQueue();
    // The idle hint's consumer: two seconds without an accepted touch start a hint loop.
    platform::Disposable AttachIdleHint();
    // Ends the hint loop and the idle wait under way.
    void StopHints();

    // The accepted touches: merged tile touches, only in Play, without
    // immediate repeats. Each subscription is its own instance.
    platform::rx::Observable<int> TouchStream();
    // One instance of the correct-touch chain: the expected tile, its effect and score.
    platform::rx::Observable<int> CorrectTouchChain();
    bool IsExpected(int id) const;
    void AttachJudging();
    void StartHintLoop();
    void OnWrongTouch(int id);
    void OnCompletion(int id);
    void OnAdvance(int id);

    int columns_ = 0;
    int rows_ = 0;
    int chain_ = 4;
    int backNum_ = 2;
    std::vector<int> group_;
    bool judging_ = false;
    platform::Disposable idleHint_;
    platform::Disposable hintLoop_;
    platform::Disposable hintStopper_;
    platform::Disposable lineWindows_;
    platform::Disposable lineConnection_;
};

} // namespace tileback
