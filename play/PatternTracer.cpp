// SPDX-License-Identifier: MIT
#include "play/PatternTracer.h"

#include "board/Board.h"
#include "board/Tile.h"
#include "platform/rx/Rx.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "play/GameController.h"
#include "play/ScoreManager.h"
#include "rules/ScoreRules.h"
#include "store/Storage.h"

#include <algorithm>
#include <cassert>
#include <string>

namespace tileback {

namespace {
constexpr double kShowTime = 0.4;
constexpr double kOpeningSpacing = 1.3;
constexpr double kHintWait = 2.0;

const char* EffectName(TileEffect effect) {
    switch (effect) {
    case TileEffect::Mark:
        return "Mark";
    case TileEffect::Hint:
        return "Hint";
    case TileEffect::CorrectTouch:
        return "CorrectTouch";
    case TileEffect::IncorrectTouch:
        return "IncorrectTouch";
    case TileEffect::PatternCorrect:
        return "PatternCorrect";
    }
    return "?";
}
} // namespace

void PatternTracer::Register(platform::ComponentRegistry& registry) {
    registry.Register<PatternTracer>("PatternTracer")
        .Field("scoreManager", &PatternTracer::scoreManager)
        .Field("gameController", &PatternTracer::gameController)
        .Field("board", &PatternTracer::board)
        .Field("chain", &PatternTracer::fixedChain,
               {0, static_cast<double>(GameSettings::kPlayableChain.max)})
        .Field("backNum", &PatternTracer::fixedBackNum,
               {0, static_cast<double>(GameSettings::kPlayableBackNum.max)})
        .Field("slowdown", &PatternTracer::slowdown, {1, 10});
}

void PatternTracer::Awake() {
    platform::Engine& engine = GetEngine();
    if (!scoreManager || !board) {
        throw platform::SceneDataError(
            Object().Path() + ": PatternTracer needs scoreManager and board set in the scene");
    }
    if ((fixedChain != 0 && !GameSettings::kPlayableChain.Contains(fixedChain)) ||
        (fixedBackNum != 0 && !GameSettings::kPlayableBackNum.Contains(fixedBackNum))) {
        throw platform::SceneDataError(
            Object().Path() + ": PatternTracer: chain is 0 (the stored one) or 3 to 20, backNum "
                              "0 (the stored one) or 1 to 10");
    }
    columns_ = board->columns;
    rows_ = board->rows;
    tiles = board->Tiles();
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        tiles[i]->SetTileId(static_cast<int>(i));
    }
    const GameSettings settings = StoredSettings(engine);
    chain_ = fixedChain != 0 ? fixedChain : settings.chain;
    backNum_ = fixedBackNum != 0 ? fixedBackNum : settings.backNum;
    patternGenerator = std::make_unique<PatternGenerator>(columns_, rows_, engine.random);
    patternGenerator->SetChainLength(chain_);

    FillQueue();
    AttachJudging();
}

void PatternTracer::FillQueue() {
    patternCache.clear();
    patternQueue.clear();
    for (int i = 0; i < backNum_; ++i) {
        std::vector<int> ignore;
        for (const auto& list : patternCache) {
            ignore.insert(ignore.end(), list.begin(), list.end());
        }
        Enqueue(patternGenerator->Generate(ignore));
    }
}

void PatternTracer::StartOver(int n) {
    assert(GameSettings::kPlayableBackNum.Contains(n) && !Judging());
    assert(patternQueue.empty() || patternQueue.front().size() == static_cast<std::size_t>(chain_));
    // A wait begun by the last touch would start a hint of the new queue.
    StopHints();
    group_.clear();
    backNum_ = std::clamp(n, GameSettings::kPlayableBackNum.min, GameSettings::kPlayableBackNum.max);
    FillQueue();
}

void PatternTracer::StartHints() {
    StartHintLoop();
}

void PatternTracer::SetJudging(bool open) {
    assert(!gameController);
    if (judging_ && !open) {
        StopHints();
    }
    judging_ = open;
}

void PatternTracer::StopHints() {
    hintLoop_.Dispose();
    hintStopper_.Dispose();
    idleHint_ = AttachIdleHint();
}

bool PatternTracer::Judging() const {
    return gameController ? gameController->gameState == GameState::Play : judging_;
}

void PatternTracer::OnDestroy() {
    idleHint_.Dispose();
    hintLoop_.Dispose();
    hintStopper_.Dispose();
    lineWindows_.Dispose();
    lineConnection_.Dispose();
}

void PatternTracer::Enqueue(Pattern pattern) {
    patternCache.push_back(TraceOrder(pattern));
    patternQueue.push_back(std::move(pattern));
    if (GetEngine().trace.Enabled()) {
        GetEngine().trace.Write("pattern", {{"tiles", patternCache.back()}});
    }
}

void PatternTracer::Emit(Tile& tile, TileEffect effect) {
    if (GetEngine().trace.Enabled()) {
        GetEngine().trace.Write("effect",
                                {{"tile", tile.TileId()}, {"effect", EffectName(effect)}});
    }
    switch (effect) {
    case TileEffect::Mark:
        tile.EmitMarkEffect();
        break;
    case TileEffect::Hint:
        tile.EmitHintEffect();
        break;
    case TileEffect::CorrectTouch:
        tile.EmitCorrectTouchEffect();
        break;
    case TileEffect::IncorrectTouch:
        tile.EmitIncorrectTouchEffect();
        break;
    case TileEffect::PatternCorrect:
        tile.EmitPatternCorrectEffect();
        break;
    }
}

void PatternTracer::DrawLine(int from, int to) {
    if (GetEngine().trace.Enabled()) {
        GetEngine().trace.Write("line", {{"tile", from}, {"to", to}});
    }
    tiles[from]->DrawLine(tiles[to]->GetTransform().Position());
}

void PatternTracer::StartTrace(double time, const Pattern& pattern, bool drawLine,
                               TileEffect effect) {
    // The divisor is the chain length, not the ids given: a hint of the last
    // k tiles keeps the pace of a full showing.
    const double interval = time * static_cast<double>(slowdown) / static_cast<double>(chain_);
    std::vector<int> ids = TraceOrder(pattern);
    GetEngine()
        .scheduler
        .StartPaced(interval,
                    [this, ids = std::move(ids), drawLine, effect](std::int64_t n) {
                        const auto i = static_cast<std::size_t>(n);
                        if (i >= ids.size()) {
                            return false;
                        }
                        Emit(*tiles[ids[i]], effect);
                        if (drawLine && i > 0) {
                            DrawLine(ids[i], ids[i - 1]);
                        }
                        return i + 1 < ids.size();
                    })
        .AddTo(Object());
}

void PatternTracer::StartPriorNRun() {
    std::vector<Pattern> patterns(patternQueue.begin(), patternQueue.end());
    GetEngine()
        .scheduler
        .StartPaced(kOpeningSpacing * static_cast<double>(slowdown),
                    [this, patterns = std::move(patterns)](std::int64_t n) {
                        const auto i = static_cast<std::size_t>(n);
                        if (i < patterns.size()) {
                            onPatternShown.OnNext(TraceOrder(patterns[i]));
                            StartTrace(kShowTime, patterns[i], true, TileEffect::Mark);
                            return true;
                        }
                        PriorNRunEnded.Raise();
                        return false;
                    })
        .AddTo(Object());
}

int PatternTracer::ExpectedTile() const {
    if (patternQueue.empty() || patternQueue.front().empty()) {
        return -1;
    }
    return patternQueue.front().back();
}

bool PatternTracer::IsExpected(int id) const {
    return id >= 0 && id == ExpectedTile();
}

platform::rx::Observable<int> PatternTracer::TouchStream() {
    std::vector<platform::rx::Observable<int>> sources;
    sources.reserve(tiles.size());
    for (Tile* tile : tiles) {
        sources.push_back(tile->onTouchEnter.AsObservable());
    }
    return platform::rx::Merge(std::move(sources))
        .Where([this](const int&) { return Judging(); })
        .DistinctUntilChanged();
}

platform::rx::Observable<int> PatternTracer::CorrectTouchChain() {
    return TouchStream()
        .Where([this](const int& id) { return IsExpected(id); })
        .Do([this](const int& id) {
            Emit(*tiles[id], TileEffect::CorrectTouch);
            scoreManager->CorrectTouch();
        });
}

void PatternTracer::AttachJudging() {
    platform::Engine& engine = GetEngine();
    if (engine.trace.Enabled()) {
        // Heard before any judging: each tile's own subscribers come first.
        for (Tile* tile : tiles) {
            tile->onTouchEnter
                .Subscribe([&engine](const int& id) {
                    engine.trace.Write("enter", {{"tile", id}});
                })
                .AddTo(Object());
        }
    }

    idleHint_ = AttachIdleHint();

    // Wrong touch: a touch outside the traced tiles and the expected one costs 1 %.
    TouchStream().Subscribe([this](const int& id) { OnWrongTouch(id); }).AddTo(Object());

    // Completion: L correct touches complete the front pattern.
    CorrectTouchChain().Subscribe([this](const int& id) { OnCompletion(id); }).AddTo(Object());

    // Trace line: each correct touch after the first of a pattern draws its line back;
    // the window stream restarts after L − 2 windows, so no window spans two patterns.
    auto shared = CorrectTouchChain().Publish();
    const int windows = std::max(1, chain_ - 2);
    lineWindows_ = shared.Buffer(2, 1)
                       .Where([](const std::vector<int>& w) { return w.size() == 2; })
                       .Take(windows)
                       .Repeat()
                       .Subscribe([this](const std::vector<int>& w) { DrawLine(w[1], w[0]); });
    lineConnection_ = shared.Connect();

    // Advance: the expected tile moves on; the first tile of a pattern brings a new one.
    CorrectTouchChain().Subscribe([this](const int& id) { OnAdvance(id); }).AddTo(Object());
}

platform::Disposable PatternTracer::AttachIdleHint() {
    return TouchStream()
        .Throttle(GetEngine().scheduler, kHintWait)
        .Repeat()
        .Subscribe([this](const int&) { StartHintLoop(); });
}

void PatternTracer::StartHintLoop() {
    platform::Engine& engine = GetEngine();
    hintLoop_ = engine.scheduler.StartPaced(kHintWait, [this](std::int64_t) {
        if (!patternQueue.empty()) {
            StartTrace(kShowTime, patternQueue.front(), false, TileEffect::Hint);
            onHintShown.OnNext(TraceOrder(patternQueue.front()));
            scoreManager->HintShown();
        }
        return true;
    });
    // The loop's own instance of the touch stream, attached after the advance with no
    // previous id: any accepted touch ends it.
    hintStopper_ = TouchStream().Take(1).Subscribe([this](const int&) { hintLoop_.Dispose(); });
}

void PatternTracer::OnWrongTouch(int id) {
    if (patternCache.empty() || patternQueue.empty()) {
        return;
    }
    const std::vector<int>& front = patternCache.front();
    const std::size_t traced = static_cast<std::size_t>(chain_) - patternQueue.front().size();
    const std::size_t count = std::min(front.size(), traced + 1);
    if (std::find(front.begin(), front.begin() + static_cast<std::ptrdiff_t>(count), id) !=
        front.begin() + static_cast<std::ptrdiff_t>(count)) {
        return;
    }
    scoreManager->IncorrectTouch();
    Emit(*tiles[id], TileEffect::IncorrectTouch);
    onWrongTouch.OnNext(id);
}

void PatternTracer::OnCompletion(int id) {
    // The first consumer of the correct touches: heard once a touch from here.
    onCorrectTouch.OnNext(id);
    group_.push_back(id);
    if (group_.size() < static_cast<std::size_t>(chain_)) {
        return;
    }
    std::vector<int> ids = std::move(group_);
    group_.clear();
    scoreManager->CorrectPattern();
    onPatternBonus.OnNext(ScoreRules::PatternBonus(chain_, backNum_));
    patternQueue.pop_front();
    patternCache.pop_front();
    StartTrace(0.0, Pattern(ids.begin(), ids.end()), true, TileEffect::PatternCorrect);

    // A pattern may begin on the tile that closed the one before it (when the
    // generator had to give up part of its ignore list). The closing touch then
    // also counts as the next pattern's first for the line and advance steps
    // after this one, so it counts here too: the new group starts with it and
    // it earns this step's share of a first touch. Groups stay aligned with
    // patterns and the stack never runs empty under a touch.
    if (IsExpected(id)) {
        Emit(*tiles[id], TileEffect::CorrectTouch);
        scoreManager->CorrectTouch();
        group_.push_back(id);
    }
}

void PatternTracer::OnAdvance(int) {
    if (patternQueue.empty() || patternQueue.front().empty()) {
        return;
    }
    patternQueue.front().pop_back();
    if (patternQueue.front().size() != static_cast<std::size_t>(chain_ - 1)) {
        return;
    }
    std::vector<int> ignore = patternCache.front();
    ignore.insert(ignore.end(), patternCache.back().begin(), patternCache.back().end());
    Pattern next = patternGenerator->Generate(ignore);
    Pattern shown = next;
    Enqueue(std::move(next));
    onPatternShown.OnNext(TraceOrder(shown));
    StartTrace(kShowTime, shown, true, TileEffect::Mark);
}

} // namespace tileback
