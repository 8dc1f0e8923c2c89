// SPDX-License-Identifier: MIT
#pragma once

#include "platform/render/Picture.h"

#include <optional>
#include <string>

namespace tileback {

// Saves a picture as a PNG file whole or not at all: the image is encoded in
// memory, written to a temporary file beside `path` (PATH.tmp.PID), flushed
// and renamed over `path`, every step checked. A crash leaves the old file or
// the new one, never part of one (at worst a stray temporary file). Returns
// why it failed, or nothing; on failure `path` is as it was.
std::optional<std::string> SavePngFile(const platform::Picture& picture, const std::string& path);

// Why `path` cannot take a whole-file output (a screenshot), or nothing:
// its directory must exist and be writable, and whatever is at `path` must
// be a regular file that may be replaced.
std::optional<std::string> CheckOutputPath(const std::string& path);

} // namespace tileback
