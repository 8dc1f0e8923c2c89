// SPDX-License-Identifier: MIT
#include "play/BoardCursor.h"

#include "board/Board.h"
#include "board/Tile.h"
#include "platform/input/PendingInput.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/visual/Camera.h"

#include <algorithm>

namespace tileback {

namespace {

using Kind = platform::InputEvent::Kind;

// Whether a button holds the keyboard's focus: Space and Return are its.
bool ButtonFocused(platform::Engine& engine) {
    for (platform::Component* c : engine.scenes.ComponentsOfExactType<platform::Button>()) {
        if (static_cast<platform::Button*>(c)->KeyboardFocused()) {
            return true;
        }
    }
    return false;
}

} // namespace

void BoardCursor::Register(platform::ComponentRegistry& registry) {
    registry.Register<BoardCursor>("BoardCursor")
        .Field("board", &BoardCursor::board)
        .Field("highlight", &BoardCursor::highlight);
}

void BoardCursor::Awake() {
    board_ = board ? board->GetComponent<Board>() : nullptr;
    if (board_) {
        // Near the middle of the board, where every tile is a few steps away.
        tile_ = (board_->rows / 2) * board_->columns + (board_->columns - 1) / 2;
    }
    if (highlight) {
        highlight->SetActive(false);
    }
}

int BoardCursor::Step(int dx, int dy) const {
    const int columns = board_->columns;
    const int rows = board_->rows;
    // Up on the screen is a row less on a board numbered downwards.
    if (!board_->rowsDown) {
        dy = -dy;
    }
    const int col = std::clamp(tile_ % columns + dx, 0, columns - 1);
    const int row = std::clamp(tile_ / columns + dy, 0, rows - 1);
    return row * columns + col;
}

void BoardCursor::Update() {
    if (!board_ || board_->TileCount() == 0) {
        return;
    }
    platform::Engine& engine = GetEngine();
    const platform::Input& input = engine.input;
    const bool keysToButton = ButtonFocused(engine);
    int moved = tile_;
    struct Arrow {
        const char* key;
        int dx, dy;
    };
    static constexpr Arrow kArrows[] = {{"Left", -1, 0}, {"Right", 1, 0}, {"Up", 0, -1}, {"Down", 0, 1}};
    bool arrow = false;
    for (const Arrow& a : kArrows) {
        if (input.KeyPressed(a.key)) {
            arrow = true;
            // The first press shows where the cursor is before it moves.
            if (shown_) {
                moved = Step(a.dx, a.dy);
            }
        }
    }
    if (arrow) {
        shown_ = true;
    }
    const bool press = !keysToButton && !pressing_ && input.KeyPressed("Space");
    if (moved != tile_) {
        tile_ = moved;
        if (pressing_) {
            PushFinger(static_cast<int>(Kind::PointerMove));
        }
    }
    if (press) {
        shown_ = true;
        pressing_ = true;
        PushFinger(static_cast<int>(Kind::PointerDown));
    } else if (pressing_ && !input.KeyHeld("Space")) {
        pressing_ = false;
        PushFinger(static_cast<int>(Kind::PointerUp));
    }
    PlaceHighlight();
}

void BoardCursor::OnDestroy() {
    if (pressing_) {
        pressing_ = false;
        PushFinger(static_cast<int>(Kind::PointerUp));
    }
}

void BoardCursor::PushFinger(int kind) {
    platform::Engine& engine = GetEngine();
    Tile* tile = board_->Tiles()[static_cast<std::size_t>(tile_)];
    platform::Camera* camera = platform::MainCamera(engine);
    if (!tile || !camera) {
        return;
    }
    // The finger is where the tile is drawn, as a real one on it would be;
    // the camera maps it back to the tile's scene point to judge it.
    platform::InputEvent e;
    e.kind = static_cast<Kind>(kind);
    e.pointer = platform::Input::kKeyboardFinger;
    e.position = camera->WorldToScreen(tile->Object().transform.Position(), engine.screenSize);
    engine.services.Get<platform::PendingInput>().Push(std::move(e));
}

void BoardCursor::PlaceHighlight() {
    if (!highlight) {
        return;
    }
    if (highlight->ActiveSelf() != shown_) {
        highlight->SetActive(shown_);
    }
    if (shown_) {
        Tile* tile = board_->Tiles()[static_cast<std::size_t>(tile_)];
        const platform::Vec3 at = tile->Object().transform.Position();
        const platform::Vec3 now = highlight->transform.Position();
        // In front of the tile and its effects.
        const platform::Vec3 want{at.x, at.y, at.z - 0.3f};
        if (now.x != want.x || now.y != want.y || now.z != want.z) {
            highlight->transform.SetPosition(want);
        }
    }
}

} // namespace tileback
