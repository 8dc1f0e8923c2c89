// SPDX-License-Identifier: MIT
#include "board/BackgroundPatternStore.h"

#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"

#include <algorithm>

namespace tileback {

namespace {
// How many of the newest patterns each new one steers clear of.
constexpr int kRecent = 3;

// A pattern's first tile sits at the back of its vector, so the reverse iterators turn {7, 8, 9}
// into 9, 8, 7.
void AppendTopToBottom(std::vector<int>& ids, const Pattern& pattern) {
    ids.insert(ids.end(), pattern.rbegin(), pattern.rend());
}
} // namespace

void BackgroundPatternStore::Register(platform::ComponentRegistry& registry) {
    registry.Register<BackgroundPatternStore>("BackgroundPatternStore");
}

void BackgroundPatternStore::Awake() {
    if (!patternGenerator) {
        patternGenerator = std::make_unique<PatternGenerator>(col, row, GetEngine().random);
    }
    Object().DontDestroyOnLoad();
}

const BackgroundPatternStore::PatternList&
BackgroundPatternStore::GetPatterns(platform::Engine& engine) {
    BackgroundPatternStore& store = Instance(engine);
    if (store.patternList) {
        return *store.patternList;
    }
    // The first read may have made the store; the second finds that same one.
    return Instance(engine).SetupPatternList();
}

const BackgroundPatternStore::PatternList& BackgroundPatternStore::SetupPatternList() {
    // Awake makes the generator under the same check, so whichever runs first makes it and the
    // other keeps it.
    if (!patternGenerator) {
        patternGenerator = std::make_unique<PatternGenerator>(col, row, GetEngine().random);
    }
    patternList.emplace();
    // A negative max would turn into a huge size in the cast; clamped to 0 it gives a list that is
    // set but empty.
    patternList->reserve(static_cast<std::size_t>(std::max(0, max)));
    patternGenerator->SetChainLength(kChainLength);
    for (int n = 0; n < max; ++n) {
        // Built anew for each pattern, because Generate erases the ids it gives up from the vector
        // it is handed.
        std::vector<int> ignore = GenerateIgnoreList();
        auto pattern = std::make_shared<const Pattern>(patternGenerator->Generate(ignore));
        patternList->push_back(pattern);
        ignoreList.push_back(std::move(pattern));
    }
    return *patternList;
}

std::vector<int> BackgroundPatternStore::GenerateIgnoreList() const {
    std::vector<int> ids;
    const int count = static_cast<int>(ignoreList.size());
    ids.reserve(static_cast<std::size_t>(kChainLength * (kRecent + 2)));
    for (int i = count - 1; i >= 0 && i >= count - kRecent; --i) {
        AppendTopToBottom(ids, *ignoreList[static_cast<std::size_t>(i)]);
    }
    // The patterns the list starts over with follow the last ones on screen.
    const int oldest = std::min(count, count + kRecent - max);
    // With max 30, this loop first runs at count 28, adding pattern 0 after 27, 26 and 25; at
    // count 29 it adds patterns 0 and 1. Standing last, these ids are the first that Generate
    // gives up on a crowded board.
    for (int i = 0; i < oldest; ++i) {
        AppendTopToBottom(ids, *ignoreList[static_cast<std::size_t>(i)]);
    }
    return ids;
}

} // namespace tileback
