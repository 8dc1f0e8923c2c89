// SPDX-License-Identifier: MIT
#include "board/BackgroundPatternStore.h"

#include "BackgroundScenes.h"
#include "platform/scene/GameObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>

namespace tileback {
namespace {

using testing::BackgroundScenes;
using PatternList = BackgroundPatternStore::PatternList;

// Checks the background patterns as the store hands them out: their shape, that one list outlives
// scene changes, and which earlier patterns a new one avoids. Tiles are numbered row by row, ten
// to a row, so being side by side can be told from two ids: a difference of 10 is one row up or
// down, and a difference of 1 counts only within a row, which keeps 9 and 10 apart. A test builds
// its own BackgroundScenes, whose seed decides the patterns, and reads the list through
// GetPatterns. The ignore lists are then compared with ones put together by IdsOf.
bool Neighbours(int a, int b) {
    const int d = std::abs(a - b);
    return d == 10 || (d == 1 && a / 10 == b / 10);
}

// The ids of the patterns numbered (from 1, in the order generated), each
// from its first tile to its last.
std::vector<int> IdsOf(const PatternList& list, std::initializer_list<int> numbers) {
    std::vector<int> ids;
    for (int n : numbers) {
        // Patterns are numbered from 1 but stored from 0; at() throws on a number outside the
        // list.
        std::vector<int> trace = TraceOrder(*list.at(static_cast<std::size_t>(n - 1)));
        // The order asked for is kept and repeated ids stay in: {2, 1} gives 40 ids, the twenty of
        // pattern 2 first.
        ids.insert(ids.end(), trace.begin(), trace.end());
    }
    return ids;
}

// Counts the objects that carry a store, so a second one made by mistake shows as 2.
int StoreObjects(platform::Engine& engine) {
    int n = 0;
    engine.scenes.ForEachObject(
        [&](platform::GameObject& o) { n += o.GetComponent<BackgroundPatternStore>() ? 1 : 0; });
    return n;
}

TEST(BackgroundPatternStore, MakesThirtyPathsOfTwentyDistinctSideNeighbouringTiles) {
    for (std::uint64_t seed : {1u, 2u, 3u, 4u, 5u}) {
        BackgroundScenes scenes(seed);
        const PatternList& list = BackgroundPatternStore::GetPatterns(scenes.Engine());
        ASSERT_EQ(list.size(), 30u);
        for (std::size_t n = 0; n < list.size(); ++n) {
            const Pattern& pattern = *list[n];
            ASSERT_EQ(pattern.size(), 20u) << "seed " << seed << " pattern " << n + 1;
            // A set drops repeats, so it still holds 20 ids only if the path never returns to a
            // tile.
            EXPECT_EQ(std::set<int>(pattern.begin(), pattern.end()).size(), 20u);
            for (std::size_t i = 0; i < pattern.size(); ++i) {
                EXPECT_GE(pattern[i], 0);
                EXPECT_LT(pattern[i], 160);
                // The first tile has none before it to be compared with.
                if (i > 0) {
                    EXPECT_TRUE(Neighbours(pattern[i - 1], pattern[i]))
                        << "seed " << seed << " pattern " << n + 1 << ": " << pattern[i - 1]
                        << " and " << pattern[i] << " are not side by side on the 10-wide board";
                }
            }
        }
    }
}

TEST(BackgroundPatternStore, TheSameListServesEveryReadAfterAnySceneChange) {
    BackgroundScenes scenes;
    platform::Engine& engine = scenes.Engine();
    engine.scenes.LoadSceneNow("Empty");
    const PatternList* first = &BackgroundPatternStore::GetPatterns(engine);
    // The address alone would not show a list refilled in place, so its contents are kept as well.
    // The copy holds the pointers to the patterns, so comparing it later compares identities and
    // not just equal tiles.
    const PatternList copy = *first;
    EXPECT_EQ(StoreObjects(engine), 1);
    EXPECT_NE(engine.scenes.Find("BackgroundPatternStore"), nullptr);

    scenes.Load("Background");
    scenes.Load("Empty");
    const PatternList* again = &BackgroundPatternStore::GetPatterns(engine);
    EXPECT_EQ(again, first);
    EXPECT_EQ(*again, copy) << "the very same pattern objects, not regenerated ones";
    EXPECT_EQ(StoreObjects(engine), 1);
    EXPECT_EQ(BackgroundPatternStore::Instance(engine).ignoreList, copy);
}

TEST(BackgroundPatternStore, FirstReadWithoutAStoreMakesOneAndGeneratesOnce) {
    BackgroundScenes scenes;
    platform::Engine& engine = scenes.Engine();
    engine.scenes.LoadSceneNow("Empty");
    // The empty scene brings no store, so the one counted below can only come from the read.
    ASSERT_EQ(StoreObjects(engine), 0);
    BackgroundPatternStore::GetPatterns(engine);
    BackgroundPatternStore& store = BackgroundPatternStore::Instance(engine);
    EXPECT_EQ(StoreObjects(engine), 1);
    EXPECT_EQ(store.ignoreList.size(), 30u) << "set up once: 30 patterns in its history";
    BackgroundPatternStore::GetPatterns(engine);
    EXPECT_EQ(store.ignoreList.size(), 30u);
}

// Each pattern avoids the three before it, newest first; near the end of the
// list also the first ones, which follow the last ones when the list starts over.
TEST(BackgroundPatternStore, EachIgnoreListHoldsTheRecentPatternsNewestFirstThenTheFirstOnes) {
    struct Case {
        int pattern;
        std::initializer_list<int> avoided;
    };
    // Up to pattern 4 the window of three is still filling. At the end it also looks two places
    // ahead around the loop: after 29 come 30 and 1, so 29 avoids 1; after 30 come 1 and 2, so it
    // avoids both. For 28 the first pattern is three places ahead and is left out.
    const Case cases[] = {
        {1, {}},        {2, {1}},           {3, {2, 1}},           {4, {3, 2, 1}},
        {5, {4, 3, 2}}, {28, {27, 26, 25}}, {29, {28, 27, 26, 1}}, {30, {29, 28, 27, 1, 2}},
    };
    BackgroundScenes scenes;
    BackgroundPatternStore& store = BackgroundPatternStore::Instance(scenes.Engine());
    const PatternList list = BackgroundPatternStore::GetPatterns(scenes.Engine());
    for (const Case& c : cases) {
        // Puts the history back to the moment before this pattern was made: for pattern 5 it holds
        // patterns 1 to 4, and for pattern 1 it is empty.
        store.ignoreList.assign(list.begin(), list.begin() + (c.pattern - 1));
        EXPECT_EQ(store.GenerateIgnoreList(), IdsOf(list, c.avoided)) << "pattern " << c.pattern;
    }
}

// A pattern crosses the ones it avoids only when no path of 20 tiles misses
// them all: the generator is exhaustive, so a fresh one asked with the same
// list must then have to give ids up too. (On 160 tiles that is rare: these
// seeds make none, so every pattern here misses all the ones it avoids.)
TEST(BackgroundPatternStore, PatternsCrossTheOnesTheyAvoidOnlyWhenNoPathMissesThemAll) {
    for (std::uint64_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
        BackgroundScenes scenes(seed);
        const PatternList& list = BackgroundPatternStore::GetPatterns(scenes.Engine());
        // From 5 on there are three patterns before this one, so n - 3 is a valid number for
        // IdsOf. The ends of the list, 29 and 30, add the first patterns.
        for (int n = 5; n <= 30; ++n) {
            const std::vector<int> avoided = n == 29   ? IdsOf(list, {28, 27, 26, 1})
                                             : n == 30 ? IdsOf(list, {29, 28, 27, 1, 2})
                                                       : IdsOf(list, {n - 1, n - 2, n - 3});
            const Pattern& pattern = *list[static_cast<std::size_t>(n - 1)];
            const bool crosses = std::any_of(pattern.begin(), pattern.end(), [&](int id) {
                return std::find(avoided.begin(), avoided.end(), id) != avoided.end();
            });
            if (!crosses) {
                continue;
            }
            // The fresh generator need not draw the same path: as its search is exhaustive,
            // whether it must give ids up does not depend on the random numbers.
            platform::Random random(seed);
            PatternGenerator fresh(10, 16, random);
            fresh.SetChainLength(20);
            // Generate shortens the list it is given when it has to give ids up, so it gets a
            // copy, and a shorter copy is the proof that no path missed them all.
            std::vector<int> ignore = avoided;
            fresh.Generate(ignore);
            EXPECT_LT(ignore.size(), avoided.size())
                << "seed " << seed << ": pattern " << n
                << " crosses the patterns before it although a path misses them all";
        }
    }
}

} // namespace
} // namespace tileback
