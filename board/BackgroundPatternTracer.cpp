// SPDX-License-Identifier: MIT
#include "board/BackgroundPatternTracer.h"

#include "board/Board.h"
#include "board/Tile.h"
#include "platform/rx/Rx.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneLoader.h"

#include <string>
#include <utility>

namespace tileback {

namespace {
bool IsUnder(const platform::GameObject& object, const platform::GameObject& ancestor) {
    for (const platform::GameObject* o = &object; o; o = o->Parent()) {
        if (o == &ancestor) {
            return true;
        }
    }
    return false;
}
} // namespace

void BackgroundPatternTracer::Register(platform::ComponentRegistry& registry) {
    registry.Register<BackgroundPatternTracer>("BackgroundPatternTracer")
        .Field("board", &BackgroundPatternTracer::board);
}

void BackgroundPatternTracer::Awake() {
    platform::Engine& engine = GetEngine();
    const std::string where = Object().Path() + ": BackgroundPatternTracer: ";
    if (!board) {
        board = Object().GetComponent<Board>();
    }
    if (!board) {
        throw platform::SceneDataError(where + "needs a Board on its object or set as board");
    }
    if (!IsUnder(board->Object(), Object())) {
        throw platform::SceneDataError(where + "its board " + board->Object().Path() +
                                       " must be on its object or under it, to move with it");
    }
    if (board->columns != BackgroundPatternStore::col ||
        board->rows != BackgroundPatternStore::row) {
        throw platform::SceneDataError(
            where + "the board must be " + std::to_string(BackgroundPatternStore::col) + " x " +
            std::to_string(BackgroundPatternStore::row) + " to match the stored patterns, not " +
            std::to_string(board->columns) + " x " + std::to_string(board->rows));
    }

    // The board's tile 0 stands on the object's origin: moving the object back
    // by half the board centres it, and pushes it behind the scene.
    const float halfWidth = static_cast<float>(board->columns) * board->pitch * 0.5f;
    const float halfHeight = static_cast<float>(board->rows) * board->pitch * 0.5f;
    GetTransform().localPosition = {-halfWidth, -halfHeight, kDepth};

    tiles = board->Tiles();
    patterns = BackgroundPatternStore::GetPatterns(engine);
    tileEffectEmitters = {&Tile::EmitMarkEffect, &Tile::EmitHintEffect};

    // The patterns being shown end with the object, as the loop does.
    platform::Disposable([this] { showings_.clear(); }).AddTo(Object());

    // One tick per pattern; the tick after the last finds none and ends the
    // pass, and the next pass starts at once with a fresh timer.
    platform::rx::Zip(platform::rx::Interval(engine.scheduler, kPatternSpacing),
                      platform::rx::FromVector(patterns))
        .Repeat()
        .Subscribe([this](const std::pair<std::int64_t, std::shared_ptr<const Pattern>>& item) {
            ShowPattern(*item.second);
        })
        .AddTo(Object());
}

void BackgroundPatternTracer::ShowPattern(const Pattern& pattern) {
    if (pattern.empty()) {
        return;
    }
    platform::Engine& engine = GetEngine();
    std::vector<int> ids = TraceOrder(pattern);
    if (engine.trace.Enabled()) {
        engine.trace.Write("background", {{"tiles", ids}});
    }
    const EffectEmitter emit = tileEffectEmitters[static_cast<std::size_t>(ids.front() % 2)];

    std::erase_if(showings_, [](const Showing& s) { return *s.finished; });
    auto finished = std::make_shared<bool>(false);
    // Per tick: the new tile lights, then the tile before it draws its line
    // toward it. The last tile's window of one draws nothing.
    platform::Disposable subscription =
        platform::rx::Zip(platform::rx::Interval(engine.scheduler, kTileSpacing),
                          platform::rx::FromVector(std::move(ids)))
            .Select([this](const std::pair<std::int64_t, int>& item) {
                return tiles[static_cast<std::size_t>(item.second)];
            })
            .Do([emit](Tile* const& tile) { (tile->*emit)(); })
            .Buffer(2, 1)
            .Where([](const std::vector<Tile*>& window) { return window.size() == 2; })
            .Subscribe(
                [](const std::vector<Tile*>& window) {
                    window[0]->DrawLine(window[1]->GetTransform().Position());
                },
                [finished](std::exception_ptr) { *finished = true; },
                [finished] { *finished = true; });
    showings_.push_back({std::move(subscription), std::move(finished)});
}

} // namespace tileback
