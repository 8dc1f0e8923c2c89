// SPDX-License-Identifier: MIT
#pragma once

#include "board/Pattern.h"
#include "platform/core/Random.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace tileback {

// Thrown by PatternGenerator::Generate when no pattern of the chain length
// exists even with every ignored id given up: the chain length is negative
// or greater than col x row.
class PatternGenerationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Makes patterns: random paths of ChainLength() distinct, side-neighbouring
// tiles on a col x row grid that steer clear of a caller's list of tile ids.
// The game's pattern tracer keeps one for the 4 x 5 board and the background
// pattern store one for the 10 x 16 background board. It keeps only its
// grid size and chain length; each Generate builds and drops its own working
// state. All randomness comes from the injected source, so a fixed seed gives
// the same patterns. Main thread only; the random source must outlive it.
class PatternGenerator {
public:
    // A generator for a `col` x `row` grid with chain length 4.
    PatternGenerator(int col, int row, platform::Random& random);

    // Tiles per pattern. Not checked: Generate fails for values outside
    // 0..Col() * Row().
    int ChainLength() const { return chainLength_; }
    void SetChainLength(int chainLength) { chainLength_ = chainLength; }

    int Col() const { return col_; }
    int Row() const { return row_; }

    // Returns a new pattern of ChainLength() tiles that avoids every id in
    // `ignoreIndexes`. When no such path exists, ids are given up from the
    // END of the list, each time by removing the first occurrence of the
    // value that stands last, until one does; so the list may come back
    // shorter, and the result avoids every id still in it. Ids off the board
    // block nothing but are given up like any other. Chain length 0
    // gives an empty pattern and leaves the list alone. Throws
    // PatternGenerationError, with the list emptied, when no path exists even
    // with nothing ignored.
    Pattern Generate(std::vector<int>& ignoreIndexes);

    // The tile id of interior cell `fieldPos` of the search field, a grid of
    // (col + 2) x (row + 2) cells whose outer ring is wall.
    int CalcPatternIndex(int fieldPos) const;

    // Wraps `next` into 0..end by adding or subtracting end + 1.
    static int CirculatoryIndex(int next, int end);

private:
    // The search field of one Generate with the scratch buffers its search
    // reuses, so one generation allocates only up front.
    struct Field {
        std::vector<std::int32_t> cells; // 0 free, 1 wall, ignored or on the path
        std::array<int, 4> offsets{};    // cell steps of directions 0..3: up, right, down, left
        std::vector<std::uint32_t> seen; // flood-fill visit stamps, one per cell
        std::vector<int> frontier;       // flood-fill work list
        std::uint32_t stamp = 0;
        int target = 0; // tiles the path must reach; -1 if none can be enough

        // Starts a flood fill: cells stamped before it read as unvisited.
        void NextStamp() {
            if (++stamp == 0) {
                std::fill(seen.begin(), seen.end(), 0u);
                stamp = 1;
            }
        }
    };

    bool IsWall(int i, int x, int y) const;
    // Fills `field` for an x * y cell grid: walls and ignored tiles blocked.
    void InitField(int x, int y, const std::vector<int>& ignoreIndexes, Field& field) const;
    // start .. start + count - 1 in a fresh uniformly random order.
    std::vector<int> GenerateShuffledIndexes(int start, int count);
    // 0..3 in a fresh uniformly random order, without allocating.
    std::array<int, 4> ShuffledDirections();
    // Extends `pattern` from `currentPos` to the field's target length,
    // trying the four directions in a fresh random order rotated by
    // `dirIndex`; on failure the field and pattern are as they were.
    bool PatternDFS(Field& field, int currentPos, int dirIndex, Pattern& pattern);
    // Whether the free region joined to free `currentPos` might hold a path of
    // `need` cells starting there: enough cells of each chequer colour, using
    // at most one dead end. Never answers no when such a path exists.
    static bool HasRoom(Field& field, int currentPos, int need);
    // Clears the failure marks of the starts joined to newly freed `cell`.
    static void ForgetFailures(Field& field, int cell, std::vector<std::uint8_t>& failed);

    int col_;
    int row_;
    int chainLength_ = 4;
    platform::Random& random_;
};

} // namespace tileback
