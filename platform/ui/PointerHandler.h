// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Math.h"

#include <cstdint>

namespace platform {

// One pointer's event as a widget hears it; positions in screen pixels.
struct PointerEventData {
    std::int64_t pointerId = 0;
    Vec2 position;
    Vec2 pressPosition;
    // Movement since the last event of this pointer.
    Vec2 delta;
};

// What a widget implements to take pointer events from the UI event system.
// A press goes to the nearest object, from the one hit upwards, whose handler
// WantsPress(); a drag to the nearest that WantsDrag(). When the two differ
// (a button in a scroll view), a pointer that moves far enough turns the
// press into a drag: the press is cancelled and no click follows.
class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual bool WantsPress() const { return false; }
    virtual bool WantsDrag() const { return false; }
    virtual void OnPointerDown(const PointerEventData&) {}
    // The press ended, over the widget or not.
    virtual void OnPointerUp(const PointerEventData&) {}
    // The press ended over the widget that took it.
    virtual void OnPointerClick(const PointerEventData&) {}
    // The press was taken over by a drag.
    virtual void OnPressCancelled() {}
    virtual void OnBeginDrag(const PointerEventData&) {}
    virtual void OnDrag(const PointerEventData&) {}
    virtual void OnEndDrag(const PointerEventData&) {}
};

} // namespace platform
