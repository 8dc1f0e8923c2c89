// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tileback::protocol {

// One round as it was played, small enough to keep a hundred of and to send
// with a registration: what decides the round (the build, the scene data's
// hash, the seed, the settings, the time limit) and the player's input, step
// by step. Played again on the same scene data it gives the same round, so
// its claimed score can be checked. The byte format (all integers little
// endian; "varint" is 7 bits a byte, low first; "zigzag" maps 0, -1, 1, -2 to
// 0, 1, 2, 3):
//
//   "TBRR", version (1 byte: 1, or 2 when it holds focus changes), build id (1 byte length, then its bytes),
//   scene hash (8), seed (8), chain (1), back number (1), time limit in
//   seconds (4, an IEEE float), claimed score (4, signed), steps (4), the step's length and the
//   game time the round began at (8 each, IEEE doubles), the frame it began
//   after (4), screen width and height (2 each), event count (4), then the
//   events.
//
// An event is a short move (2 bytes) or a long event:
//   short move  0sssxxxx xxyyyyyy: the last pointer's move `s` steps (0-7)
//               after the previous event, by dx, dy (6-bit two's complement,
//               -32..31) grid units;
//   long event  1kkkpppp, varint steps since the previous event, then for a
//               press the position (zigzag varints), for a move or a release
//               the change from the pointer's last position (zigzag
//               varints), for a key its code (varint: 0 Escape; from
//               version 2, 1 focus out and 2 focus in, key downs only). k: 0 press, 1 press
//               the UI took (the world never sees that pointer), 2 move,
//               3 release, 4 key down, 5 key up. p: the pointer, 15 the
//               mouse, 0-9 a finger: the lowest number no finger down holds
//               when it is pressed.
//
// Positions are scene points on a grid of 1/64 scene unit, which is also
// what the game judges a live round's pointers at, so a replay at another
// screen size judges the same points.
struct RoundRecord {
    // The newest version, written when a record needs it (a paused round):
    // a record without focus changes is still written as version 1, byte for
    // byte as before, so readers of version 1 keep reading it; this reader
    // reads both.
    static constexpr std::uint8_t kVersion = 2;
    static constexpr std::uint8_t kFirstVersion = 1;
    // Grid units a scene unit.
    static constexpr int kGrid = 64;
    // The mouse's pointer number; fingers are 0 to kMaxFingers - 1, each
    // the lowest number free when it is pressed.
    static constexpr std::uint8_t kMouse = 15;
    static constexpr std::uint8_t kMaxFingers = 10;
    // The largest record read or written.
    static constexpr std::size_t kMaxBytes = 64 * 1024;
    // No round reaches this far from the scene's origin (grid units).
    static constexpr int kMaxCoordinate = 64 * kGrid;
    // No step takes more events than this.
    static constexpr int kMaxEventsPerStep = 32;
    // Key codes.
    static constexpr std::uint32_t kEscape = 0;
    // Version 2: the window lost the focus or was hidden (the round paused),
    // and got it back; each a key down, never a key up.
    static constexpr std::uint32_t kFocusOut = 1;
    static constexpr std::uint32_t kFocusIn = 2;

    struct Event {
        enum class Kind : std::uint8_t { Press, PressTakenByUi, Move, Release, KeyDown, KeyUp };
        // The step the event came to, from 1.
        std::uint32_t step = 0;
        Kind kind = Kind::Move;
        std::uint8_t pointer = 0;
        // Grid units (pointer events).
        std::int32_t x = 0;
        std::int32_t y = 0;
        // Key events.
        std::uint32_t key = 0;
        friend bool operator==(const Event&, const Event&) = default;
    };

    std::string buildId;
    std::uint64_t sceneHash = 0;
    std::uint64_t seed = 0;
    std::uint8_t chain = 0;
    std::uint8_t backNum = 0;
    float timeLimit = 0.0f;
    std::int32_t claimedScore = 0;
    // The steps from the scene's first to the one its score was written in.
    std::uint32_t steps = 0;
    // The step's length in seconds (1/60 but in a headless run of another).
    double stepSeconds = 1.0 / 60.0;
    // The game clock when the round's scene was loaded, so that a replay
    // adds its steps to the same time.
    double startTime = 0.0;
    std::uint32_t startFrame = 0;
    std::uint16_t screenWidth = 0;
    std::uint16_t screenHeight = 0;
    std::vector<Event> events;

    friend bool operator==(const RoundRecord&, const RoundRecord&) = default;

    // The record's bytes. Throws std::length_error for one that would pass
    // kMaxBytes (no round comes near it).
    std::string Encode() const;
    // Reads a record, or says in one line what is wrong with it: truncated,
    // of another format or version, larger than kMaxBytes, or with values no
    // round can have (a pointer out of range, a move of a pointer not down,
    // a position far off the board, events after its last step or more in a
    // step than a player can make).
    static struct RoundRecordRead Decode(std::string_view bytes);

    // A scene coordinate on the grid, and back.
    static std::int32_t ToGrid(float scene);
    static float FromGrid(std::int32_t grid) { return static_cast<float>(grid) / kGrid; }
};

// A record read, or one line on why it could not be.
struct RoundRecordRead {
    std::optional<RoundRecord> record;
    std::string error;
};

} // namespace tileback::protocol
