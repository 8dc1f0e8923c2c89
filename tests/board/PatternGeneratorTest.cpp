// SPDX-License-Identifier: MIT
#include "board/PatternGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <set>
#include <string>
#include <vector>

namespace tileback {
namespace {

std::string Describe(const std::vector<int>& ids) {
    std::string text = "{";
    for (const int id : ids) {
        text += (text.size() > 1 ? "," : "") + std::to_string(id);
    }
    return text + "}";
}

// Whether tiles a and b of a `col`-wide grid share a side, judged by their
// columns and rows.
bool AreNeighbours(int a, int b, int col) {
    return std::abs(a % col - b % col) + std::abs(a / col - b / col) == 1;
}

// Checks that `pattern` is `length` distinct tiles of the grid, each a side
// neighbour of the one before it in tracing order, and none of them in `ignored`.
void ExpectPath(const Pattern& pattern, int col, int row, int length,
                const std::vector<int>& ignored = {}) {
    ASSERT_EQ(static_cast<int>(pattern.size()), length) << Describe(pattern);
    EXPECT_EQ(std::set<int>(pattern.begin(), pattern.end()).size(), pattern.size())
        << Describe(pattern);
    const std::vector<int> trace = TraceOrder(pattern);
    for (std::size_t i = 0; i < trace.size(); ++i) {
        EXPECT_TRUE(trace[i] >= 0 && trace[i] < col * row) << Describe(trace);
        EXPECT_EQ(std::count(ignored.begin(), ignored.end(), trace[i]), 0)
            << trace[i] << " in " << Describe(trace);
        if (i > 0) {
            EXPECT_TRUE(AreNeighbours(trace[i - 1], trace[i], col)) << Describe(trace);
        }
    }
}

// Whether a path of `left` free tiles starts at `tile`, by trying every walk.
bool PathFrom(std::vector<bool>& blocked, int col, int row, int tile, int left) {
    if (left == 0) {
        return true;
    }
    if (blocked[tile]) {
        return false;
    }
    if (left == 1) {
        return true;
    }
    blocked[tile] = true;
    const int column = tile % col;
    const bool found =
        (column > 0 && PathFrom(blocked, col, row, tile - 1, left - 1)) ||
        (column < col - 1 && PathFrom(blocked, col, row, tile + 1, left - 1)) ||
        (tile >= col && PathFrom(blocked, col, row, tile - col, left - 1)) ||
        (tile + col < col * row && PathFrom(blocked, col, row, tile + col, left - 1));
    blocked[tile] = false;
    return found;
}

bool PathExists(int col, int row, int length, const std::vector<int>& ignored) {
    std::vector<bool> blocked(col * row, false);
    for (const int id : ignored) {
        blocked[id] = true;
    }
    for (int tile = 0; tile < col * row; ++tile) {
        if (PathFrom(blocked, col, row, tile, length)) {
            return true;
        }
    }
    return false;
}

struct Board {
    int col;
    int row;
    int chain;
};

TEST(PatternGenerator, EveryPatternIsAPathOfDistinctNeighbours) {
    const Board boards[] = {{4, 5, 4}, {4, 5, 6}, {4, 5, 1}, {1, 6, 6},   {1, 6, 3},
                            {6, 1, 4}, {3, 3, 9}, {2, 2, 4}, {10, 16, 20}};
    for (const Board& b : boards) {
        platform::Random random(17);
        PatternGenerator generator(b.col, b.row, random);
        generator.SetChainLength(b.chain);
        for (int i = 0; i < 200; ++i) {
            std::vector<int> none;
            const Pattern pattern = generator.Generate(none);
            SCOPED_TRACE(std::to_string(b.col) + "x" + std::to_string(b.row) + " chain " +
                         std::to_string(b.chain));
            ExpectPath(pattern, b.col, b.row, b.chain);
            if (b.col == 1) {
                // A one-wide board is a column: a pattern is a run of consecutive ids.
                for (std::size_t k = 1; k < pattern.size(); ++k) {
                    EXPECT_EQ(std::abs(pattern[k] - pattern[k - 1]), 1) << Describe(pattern);
                }
            }
        }
    }
}

TEST(PatternGenerator, RowEndsAreNeverJoined) {
    // Long patterns on the game board keep running into row ends.
    platform::Random random(3);
    PatternGenerator generator(4, 5, random);
    generator.SetChainLength(12);
    for (int i = 0; i < 500; ++i) {
        std::vector<int> none;
        const std::vector<int> trace = TraceOrder(generator.Generate(none));
        for (std::size_t k = 1; k < trace.size(); ++k) {
            const int low = std::min(trace[k - 1], trace[k]);
            const int high = std::max(trace[k - 1], trace[k]);
            EXPECT_FALSE(high - low == 1 && high % 4 == 0) << Describe(trace);
        }
    }
}

TEST(PatternGenerator, FullChainWithNothingIgnoredCoversEveryTile) {
    const Board boards[] = {{4, 5, 20}, {3, 3, 9}, {1, 7, 7}, {5, 2, 10}, {6, 6, 36}};
    for (const Board& b : boards) {
        platform::Random random(5);
        PatternGenerator generator(b.col, b.row, random);
        generator.SetChainLength(b.chain);
        std::vector<int> none;
        const Pattern pattern = generator.Generate(none);
        ExpectPath(pattern, b.col, b.row, b.chain);
        std::vector<int> sorted = pattern;
        std::sort(sorted.begin(), sorted.end());
        std::vector<int> all(b.col * b.row);
        std::iota(all.begin(), all.end(), 0);
        EXPECT_EQ(sorted, all) << b.col << "x" << b.row;
    }
}

TEST(PatternGenerator, ChainLengthZeroGivesAnEmptyPatternAndKeepsTheList) {
    platform::Random random(1);
    PatternGenerator generator(4, 5, random);
    generator.SetChainLength(0);
    std::vector<int> ignore{3, 1, 4, 1, 5};
    EXPECT_TRUE(generator.Generate(ignore).empty());
    EXPECT_EQ(ignore, (std::vector<int>{3, 1, 4, 1, 5}));
}

TEST(PatternGenerator, AvoidsIgnoredTilesAndKeepsTheListWhenAPathExists) {
    struct Case {
        Board board;
        std::vector<int> ignore;
    };
    std::vector<int> oddColumns;
    for (int id = 0; id < 160; ++id) {
        if (id % 2 == 1) {
            oddColumns.push_back(id);
        }
    }
    const Case cases[] = {
        {{4, 5, 6}, {0, 1, 2, 3, 4, 5, 6, 7}},            // the top two rows
        {{4, 5, 4}, {5, 5, 6, 6, 9, 10, 13, 14, 14}},     // the middle block, with repeats
        {{4, 5, 5}, {1, 5, 9, 13, 17, 2, 6, 10, 14, 18}}, // two middle columns leave outer ones
        {{10, 16, 16}, oddColumns},                       // only straight runs down a column remain
    };
    for (const Case& c : cases) {
        platform::Random random(23);
        PatternGenerator generator(c.board.col, c.board.row, random);
        generator.SetChainLength(c.board.chain);
        for (int i = 0; i < 50; ++i) {
            std::vector<int> ignore = c.ignore;
            const Pattern pattern = generator.Generate(ignore);
            ExpectPath(pattern, c.board.col, c.board.row, c.board.chain, c.ignore);
            EXPECT_EQ(ignore, c.ignore);
        }
    }
}

TEST(PatternGenerator, PathOfFreeTilesIsFoundWhereverItRuns) {
    // Ignoring every tile but those of one path leaves that path as the only
    // room; the generator must find it from whichever start and direction.
    platform::Random random(41);
    for (const Board& b : {Board{4, 5, 6}, Board{4, 5, 10}, Board{10, 16, 20}}) {
        PatternGenerator generator(b.col, b.row, random);
        generator.SetChainLength(b.chain);
        for (int i = 0; i < 50; ++i) {
            std::vector<int> none;
            const Pattern path = generator.Generate(none);
            std::vector<int> ignore;
            for (int id = 0; id < b.col * b.row; ++id) {
                if (std::find(path.begin(), path.end(), id) == path.end()) {
                    ignore.push_back(id);
                }
            }
            const std::vector<int> before = ignore;
            const Pattern found = generator.Generate(ignore);
            EXPECT_EQ(ignore, before);
            ExpectPath(found, b.col, b.row, b.chain, before);
        }
    }
}

TEST(PatternGenerator, IgnoreListIsGivenUpFromItsEnd) {
    struct Case {
        Board board;
        std::vector<int> ignore;
        std::vector<int> expectedList;
        std::set<int> expectedTiles;
    };
    std::vector<int> rowOrder(20);
    std::iota(rowOrder.begin(), rowOrder.end(), 0);
    std::vector<int> reversed(rowOrder.rbegin(), rowOrder.rend());
    std::vector<int> columnOrder;
    for (int column = 0; column < 4; ++column) {
        for (int r = 0; r < 5; ++r) {
            columnOrder.push_back(r * 4 + column);
        }
    }
    const Case cases[] = {
        // Every tile named: the last row is freed first, then the first row,
        // then the last column.
        {{4, 5, 4}, rowOrder, {rowOrder.begin(), rowOrder.begin() + 16}, {16, 17, 18, 19}},
        {{4, 5, 4}, reversed, {reversed.begin(), reversed.begin() + 16}, {0, 1, 2, 3}},
        {{4, 5, 5},
         columnOrder,
         {columnOrder.begin(), columnOrder.begin() + 15},
         {3, 7, 11, 15, 19}},
        // A last value named k times is freed only by the k-th removal, each
        // removing its first remaining occurrence: {2, 0, 2} -> {0, 2} -> {0}.
        {{1, 4, 3}, {2, 0, 2}, {0}, {1, 2, 3}},
        {{1, 4, 3}, {3, 2, 0, 2}, {3}, {0, 1, 2}},
        {{1, 3, 3}, {1, 1, 1}, {}, {0, 1, 2}},
        {{4, 5, 20}, {7, 12, 7, 7}, {}, {}},
        // An id off the board blocks nothing, but still goes first when it
        // stands last.
        {{1, 3, 2}, {1, 99}, {}, {}},
    };
    for (const Case& c : cases) {
        platform::Random random(9);
        PatternGenerator generator(c.board.col, c.board.row, random);
        generator.SetChainLength(c.board.chain);
        std::vector<int> ignore = c.ignore;
        const Pattern pattern = generator.Generate(ignore);
        SCOPED_TRACE(Describe(c.ignore));
        EXPECT_EQ(ignore, c.expectedList) << Describe(ignore);
        ExpectPath(pattern, c.board.col, c.board.row, c.board.chain, ignore);
        if (!c.expectedTiles.empty()) {
            EXPECT_EQ(std::set<int>(pattern.begin(), pattern.end()), c.expectedTiles)
                << Describe(pattern);
        }
    }
}

TEST(PatternGenerator, GivesUpExactlyTheIdsThatAnExhaustiveSearchRequires) {
    // Random crowded small boards, against a plain try-every-walk search that
    // gives ids up by the same rule: the two lists must end up the same.
    platform::Random draws(77);
    platform::Random random(78);
    for (int i = 0; i < 3000; ++i) {
        const int col = draws.Range(1, 6);
        const int row = draws.Range(1, 6);
        const int chain = draws.Range(1, col * row + 1);
        std::vector<int> ignore;
        const int count = draws.Range(0, col * row + 4);
        for (int k = 0; k < count; ++k) {
            ignore.push_back(draws.Range(0, col * row));
        }
        std::vector<int> expected = ignore;
        while (!PathExists(col, row, chain, expected)) {
            expected.erase(std::find(expected.begin(), expected.end(), expected.back()));
        }
        PatternGenerator generator(col, row, random);
        generator.SetChainLength(chain);
        const std::vector<int> given = ignore;
        const Pattern pattern = generator.Generate(ignore);
        SCOPED_TRACE(std::to_string(col) + "x" + std::to_string(row) + " chain " +
                     std::to_string(chain) + " " + Describe(given));
        ASSERT_EQ(ignore, expected);
        ExpectPath(pattern, col, row, chain, ignore);
    }
}

TEST(PatternGenerator, ImpossibleChainLengthEmptiesTheListThenThrows) {
    struct Case {
        Board board;
        std::vector<int> ignore;
    };
    const Case cases[] = {
        {{4, 5, 21}, {0, 5, 5, 19, 3}},  {{4, 5, 21}, {}}, {{4, 5, -1}, {3, 4}}, {{1, 1, 2}, {0}},
        {{10, 16, 161}, {0, 1, 2, 159}},
    };
    for (const Case& c : cases) {
        platform::Random random(2);
        PatternGenerator generator(c.board.col, c.board.row, random);
        generator.SetChainLength(c.board.chain);
        std::vector<int> ignore = c.ignore;
        EXPECT_THROW(generator.Generate(ignore), PatternGenerationError) << c.board.chain;
        EXPECT_TRUE(ignore.empty()) << Describe(ignore);
    }
}

TEST(PatternGenerator, SameSeedGivesTheSamePatterns) {
    // Records every pattern and the list each call left behind.
    const auto run = [](std::uint64_t seed) {
        platform::Random random(seed);
        PatternGenerator generator(4, 5, random);
        generator.SetChainLength(6);
        std::vector<Pattern> patterns;
        std::vector<std::vector<int>> record;
        for (int i = 0; i < 20; ++i) {
            // Two patterns' worth of ids, so some calls must give ids up.
            std::vector<int> ignore;
            for (std::size_t p = patterns.size() >= 2 ? patterns.size() - 2 : 0;
                 p < patterns.size(); ++p) {
                const std::vector<int> trace = TraceOrder(patterns[p]);
                ignore.insert(ignore.end(), trace.begin(), trace.end());
            }
            patterns.push_back(generator.Generate(ignore));
            record.push_back(patterns.back());
            record.push_back(ignore);
        }
        return record;
    };
    EXPECT_EQ(run(12345), run(12345));
    EXPECT_NE(run(12345), run(54321));
}

TEST(PatternGenerator, EveryStartAndDirectionOccurs) {
    // On a 2 x 2 board the four-tile patterns are the square walked from any
    // corner either way round: all eight must turn up.
    platform::Random random(8);
    PatternGenerator generator(2, 2, random);
    std::set<Pattern> seen;
    for (int i = 0; i < 400; ++i) {
        std::vector<int> none;
        seen.insert(generator.Generate(none));
    }
    EXPECT_EQ(seen.size(), 8u);
}

TEST(PatternGenerator, CirculatoryIndexWrapsIntoRange) {
    struct Case {
        int next;
        int end;
        int expected;
    };
    for (const Case& c : {Case{2, 3, 2}, Case{-1, 3, 3}, Case{4, 3, 0}, Case{-5, 3, 3},
                          Case{9, 3, 1}, Case{5, 1, 1}}) {
        EXPECT_EQ(PatternGenerator::CirculatoryIndex(c.next, c.end), c.expected)
            << c.next << " " << c.end;
    }
}

TEST(PatternGenerator, FieldCellsMapToTileIdsRowByRow) {
    platform::Random random(1);
    PatternGenerator generator(4, 5, random);
    // The field is 6 cells wide with a wall ring: cell 7 is tile 0, cell 10
    // tile 3, cell 13 tile 4 and cell 34 tile 19.
    EXPECT_EQ(generator.CalcPatternIndex(7), 0);
    EXPECT_EQ(generator.CalcPatternIndex(10), 3);
    EXPECT_EQ(generator.CalcPatternIndex(13), 4);
    EXPECT_EQ(generator.CalcPatternIndex(34), 19);
}

TEST(Pattern, TraceOrderReadsFromTheTop) {
    const Pattern pattern{5, 1, 0}; // 0 was pushed last: the first tile
    EXPECT_EQ(TraceOrder(pattern), (std::vector<int>{0, 1, 5}));
    EXPECT_EQ(FromTraceOrder({0, 1, 5}), pattern);
    EXPECT_EQ(pattern.back(), TraceOrder(pattern).front());
}

TEST(PatternGenerator, StartsWithChainLengthFour) {
    platform::Random random(1);
    const PatternGenerator generator(10, 16, random);
    EXPECT_EQ(generator.ChainLength(), 4);
    EXPECT_EQ(generator.Col(), 10);
    EXPECT_EQ(generator.Row(), 16);
}

} // namespace
} // namespace tileback
