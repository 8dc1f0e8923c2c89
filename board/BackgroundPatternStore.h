// SPDX-License-Identifier: MIT
#pragma once

#include "board/Pattern.h"
#include "board/PatternGenerator.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SingletonGameObject.h"

#include <memory>
#include <optional>
#include <vector>

namespace tileback {

// The patterns the decorative background boards play, made once a run: 30
// paths of 20 tiles on the 10 × 16 background board, each steering clear of
// the three made just before it, and the last ones also of the first ones,
// since the boards play the list round and round. Patterns on screen at the
// same time thus do not cross. One instance, found or made on first use; its
// object survives scene loads, so every later showing, in any scene, plays the
// same list. The list and its patterns are shared read-only.
class BackgroundPatternStore : public platform::SingletonGameObject<BackgroundPatternStore> {
public:
    static constexpr const char* kTypeName = "BackgroundPatternStore";

    // The stored patterns, each shared by the list and the ignore history.
    using PatternList = std::vector<std::shared_ptr<const Pattern>>;

    static void Register(platform::ComponentRegistry& registry);

    // Columns and rows of the background board the patterns are made for.
    static constexpr int col = 10;
    static constexpr int row = 16;
    // Tiles per pattern.
    static constexpr int kChainLength = 20;

    // The stored list, set up first if the store has none yet. The same list
    // object for the whole run.
    static const PatternList& GetPatterns(platform::Engine& engine);

    void Awake() override;

    // Generates `max` patterns into a new list, each avoiding the ids of
    // GenerateIgnoreList(), and stores it; returns the stored list.
    const PatternList& SetupPatternList();
    // The ids the next pattern avoids, in the order the generator gives them
    // up last to first: the three newest patterns of `ignoreList`, newest
    // first, then, near the end of the list, its oldest ones, oldest first;
    // each pattern's ids from its first tile to its last.
    std::vector<int> GenerateIgnoreList() const;

    int max = 30;
    // Made when the store wakes, on the engine's random source.
    std::unique_ptr<PatternGenerator> patternGenerator;
    std::optional<PatternList> patternList;
    // Every pattern generated so far, in order: the very patterns of `patternList`.
    PatternList ignoreList;
};

} // namespace tileback
