// SPDX-License-Identifier: MIT
#pragma once

#include "platform/scene/SingletonGameObject.h"
#include "rules/GameSettings.h"

#include <map>
#include <optional>
#include <string>

namespace tileback {

// The scene-shared store: text values under text keys, kept in memory for the
// whole run and the only channel by which scenes hand values to each other
// (the title menu's "Chain" and "BackNum", the game's "Score"). Its object
// survives scene loads. Readers supply their own defaults for absent keys.
class Storage : public platform::SingletonGameObject<Storage> {
public:
    static constexpr const char* kTypeName = "Storage";
    // Makes the type known to scene data.
    static void Register(platform::ComponentRegistry& registry);

    // The value under `key`, or nothing when the key is absent.
    static std::optional<std::string> Get(platform::Engine& engine, const std::string& key);
    // Replaces the value under `key`, or adds the pair.
    static void Set(platform::Engine& engine, const std::string& key, const std::string& value);
    // Whether `key` is present.
    static bool Contains(platform::Engine& engine, const std::string& key);

    void Awake() override;

    std::map<std::string, std::string> dictionary;
};

// Reads a stored value as a 32-bit signed integer: `fallback` when the key is
// absent or its text is not a whole number in range.
int StoredInt(platform::Engine& engine, const std::string& key, int fallback);

// The game's settings as stored: each one that is absent, not decimal digits
// or outside the playable range reads as its default.
GameSettings StoredSettings(platform::Engine& engine);
// Stores the chain length or the back number as decimal text.
void StoreChain(platform::Engine& engine, int chain);
void StoreBackNum(platform::Engine& engine, int backNum);

} // namespace tileback
