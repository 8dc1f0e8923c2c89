// SPDX-License-Identifier: MIT
#pragma once

#include "platform/render/DamageGrid.h"
#include "platform/render/PixelRect.h"
#include "platform/visual/Rgba8.h"

#include <cstdint>
#include <vector>

namespace platform {

class DrawList;

// Finds where a frame differs from the one recorded before it, from their
// draw lists alone. A pixel's colour follows from the background and the
// commands that reach it, in their order; so wherever the commands of both
// frames that reach a pixel are the same ones in the same order, the pixel
// is the same. The lists are matched in order, command by command (a
// command is known by its key: texture, colour, clip and corners); the
// bounds of every command left unmatched, in either frame, are what
// changed: what moved, was recoloured, appeared, vanished or changed places
// with another. A new size or background changes everything.
class FrameChanges {
public:
    // Compares `list` with the list of the last call and remembers `list`
    // for the next. The changed part is added to `changed` (of the list's size).
    void Compare(const DrawList& list, DamageGrid& changed);
    // Makes the next Compare report the whole frame.
    void Forget() { known_ = false; }

private:
    struct Mark {
        std::uint64_t key;
        PixelRect bounds;
    };
    // A command's key and where it stands in its list; kept sorted.
    struct Place {
        std::uint64_t key;
        std::uint32_t at;
        friend bool operator<(const Place& a, const Place& b) {
            return a.key != b.key ? a.key < b.key : a.at < b.at;
        }
    };
    static constexpr std::size_t kNowhere = static_cast<std::size_t>(-1);
    // Where `key` next stands in a list at or after `from`, or kNowhere.
    static std::size_t Ahead(const std::vector<Place>& places, std::uint64_t key, std::size_t from);

    bool known_ = false;
    int width_ = 0;
    int height_ = 0;
    Rgba8 background_;
    std::vector<Mark> last_;
    std::vector<Mark> next_;
    // Kept from frame to frame so that a frame allocates nothing.
    std::vector<Place> lastPlaces_;
    std::vector<Place> nextPlaces_;
};

} // namespace platform
