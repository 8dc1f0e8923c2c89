// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tileback {

// The files a round is played on, each by its name in the scene directory
// and its bytes: scene "Main" ("Main.json"), then every template
// ("templates/NAME.json") in the order of their names.
using RoundSceneFiles = std::vector<std::pair<std::string, std::string>>;

// Reads those files from `scenesDir`; nothing when one cannot be read, and
// `error`, when given, says why.
std::optional<RoundSceneFiles> ReadRoundSceneFiles(const std::string& scenesDir,
                                                   std::string* error = nullptr);

// The hash of the scene data a round is played on: each of its files by its
// name and its bytes, in that order (64-bit FNV-1a). A record made on other
// scene data cannot be replayed faithfully, so a record carries it and a
// replay compares it first.
std::uint64_t RoundSceneHash(const RoundSceneFiles& files);
// The same of the files in `scenesDir`; nothing when they cannot be read.
std::optional<std::uint64_t> RoundSceneHash(const std::string& scenesDir,
                                            std::string* error = nullptr);

} // namespace tileback
