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
class PatternTracer : public platform::Component {
public:
    static void Register(platform::ComponentRegistry& registry);

    void Awake() override;
    void OnDestroy() override;

    // Shows the N queued patterns 1.3 s apart, then raises PriorNRunEnded 1.3 s
    // after the last one.
    void StartPriorNRun();

    // The tile expected next (top of the front pattern), or -1 if there is none.
    int ExpectedTile() const;
    int Chain() const { return chain_; }
    // The board's size: tile ids run row by row, Columns() to a row.
    int Columns() const { return columns_; }
    int Rows() const { return rows_; }
    int BackNum() const { return backNum_; }

    platform::Event PriorNRunEnded;
    // What the player is told besides the tiles' own effects, raised as the
    // judging decides it: a wrong touch (its tile), a completed pattern (the
    // bonus it earned), a hint showing (the tiles it shows, expected first).
    platform::rx::Subject<int> onWrongTouch;
    platform::rx::Subject<float> onPatternBonus;
    platform::rx::Subject<std::vector<int>> onHintShown;
    ScoreManager* scoreManager = nullptr;
    GameController* gameController = nullptr;
    // The board whose tiles are traced; tile i is its "Tile i".
    Board* board = nullptr;
    std::vector<Tile*> tiles;
    std::unique_ptr<PatternGenerator> patternGenerator;
    std::deque<Pattern> patternQueue;
    // Parallel to patternQueue: each pattern's tiles in trace order, never consumed.
    std::deque<std::vector<int>> patternCache;

private:
    void StartTrace(double time, const Pattern& pattern, bool drawLine, TileEffect effect);
    void Emit(Tile& tile, TileEffect effect);
    void DrawLine(int from, int to);
    void Enqueue(Pattern pattern);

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
    platform::Disposable hintLoop_;
    platform::Disposable hintStopper_;
    platform::Disposable lineWindows_;
    platform::Disposable lineConnection_;
};

} // namespace tileback
