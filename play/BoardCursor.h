// SPDX-License-Identifier: MIT
#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/ComponentRegistry.h"

namespace platform {
class GameObject;
} // namespace platform

namespace tileback {

class Board;

// Plays the board from the keyboard. The arrow keys move a highlighted tile
// (the first press shows the highlight where it stands); Space held down
// presses a finger of its own (Input::kKeyboardFinger) on that tile, an
// arrow moves the finger on to the next tile, and letting go of Space lifts
// it. The finger's presses, moves and lifts are input events made through
// PendingInput, so they reach the tiles' hit areas, the judging, the touch
// bursts, the recording and the replay of a round by the way a finger's do,
// a step after the keys. While a button holds the keyboard's focus (Tab),
// Space and Return are that button's and the cursor stands still.
class BoardCursor : public platform::Component {
public:
    static void Register(platform::ComponentRegistry& registry);

    platform::GameObject* board = nullptr;
    // The highlight moved onto the cursor's tile, shown once the keyboard is used.
    platform::GameObject* highlight = nullptr;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // The tile the cursor is on.
    int TileId() const { return tile_; }
    bool Shown() const { return shown_; }
    bool Pressing() const { return pressing_; }

private:
    // The next tile in that direction (columns, rows), or the same one at an edge.
    int Step(int dx, int dy) const;
    void PushFinger(int kind);
    void PlaceHighlight();

    Board* board_ = nullptr;
    int tile_ = 0;
    bool shown_ = false;
    bool pressing_ = false;
};

} // namespace tileback
