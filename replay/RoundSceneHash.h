// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tileback {

// The hash of the scene data a round is played on: scene "Main" and every
// template, each by its name and its bytes, in the order of their names
// (64-bit FNV-1a). A record made on other scene data cannot be replayed
// faithfully, so a record carries it and a replay compares it first.
// Nothing when the files cannot be read; `error`, when given, says why.
std::optional<std::uint64_t> RoundSceneHash(const std::string& scenesDir,
                                            std::string* error = nullptr);

} // namespace tileback
