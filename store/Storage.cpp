// SPDX-License-Identifier: MIT
#include "store/Storage.h"

#include "platform/core/ParseInt.h"
#include "platform/scene/ComponentRegistry.h"

namespace tileback {

// Holds text values by key in the map of one singleton object, and turns some of them back into
// integers and settings. Static calls reach that object through Instance(engine), and numbers
// travel as decimal text: the Store functions write it through Set, while the Stored functions
// read it through Get, parse it and put a default in place of absent or bad text.
void Storage::Register(platform::ComponentRegistry& registry) {
    registry.Register<Storage>(kTypeName);
}

void Storage::Awake() {
    Object().DontDestroyOnLoad();
}

bool Storage::Contains(platform::Engine& engine, const std::string& key) {
    return Instance(engine).dictionary.contains(key);
}

std::optional<std::string> Storage::Get(platform::Engine& engine, const std::string& key) {
    if (!Contains(engine, key)) {
        return std::nullopt;
    }
    return Instance(engine).dictionary.at(key);
}

void Storage::Set(platform::Engine& engine, const std::string& key, const std::string& value) {
    Contains(engine, key);
    Instance(engine).dictionary[key] = value;
    engine.trace.Write("store", {{"key", key}, {"value", value}});
}

int StoredInt(platform::Engine& engine, const std::string& key, int fallback) {
    auto text = Storage::Get(engine, key);
    if (!text) {
        return fallback;
    }
    // Parsing against the range of int means that the narrowing cast below loses nothing.
    const auto value =
        platform::ParseInt(*text, platform::IntRange::Of<int>(), platform::Sign::MinusAllowed);
    return value ? static_cast<int>(*value) : fallback;
}

GameSettings StoredSettings(platform::Engine& engine) {
    GameSettings settings;
    if (auto text = Storage::Get(engine, GameSettings::kChainKey)) {
        // Parse gives nothing for text it refuses, so value_or supplies the default.
        settings.chain = GameSettings::Parse(*text, GameSettings::kPlayableChain)
                             .value_or(GameSettings::kDefaultChain);
    }
    if (auto text = Storage::Get(engine, GameSettings::kBackNumKey)) {
        settings.backNum = GameSettings::Parse(*text, GameSettings::kPlayableBackNum)
                               .value_or(GameSettings::kDefaultBackNum);
    }
    return settings;
}

// The range is not checked here; StoredSettings checks it on every read.
void StoreChain(platform::Engine& engine, int chain) {
    Storage::Set(engine, GameSettings::kChainKey, std::to_string(chain));
}

void StoreBackNum(platform::Engine& engine, int backNum) {
    Storage::Set(engine, GameSettings::kBackNumKey, std::to_string(backNum));
}

} // namespace tileback
