// SPDX-License-Identifier: MIT
#pragma once

#include "platform/scene/Component.h"
#include "platform/ui/PointerHandler.h"
#include "platform/ui/UiDrawable.h"

namespace platform {

class RectTransform;

// A vertical scroll view: its own rectangle is the viewport, which clips
// its children when drawn and hit; `content` (a child anchored at the top,
// usually with a VerticalLayout that fits its height) moves up and down under
// a dragging pointer, kept between its top edge at the viewport's top and its
// bottom edge at the viewport's bottom. With `inertia` a released drag glides
// on and slows down.
class ScrollView : public Component, public PointerHandler, public UiDrawable {
public:
    RectTransform* content = nullptr;
    bool inertia = true;
    // Share of the glide speed kept after one second.
    float decelerationRate = 0.135f;

    void Update() override;

    // How far the content is scrolled down from its top, in canvas units.
    float ScrollOffset() const;
    void SetScrollOffset(float offset);
    // The largest offset: content height beyond the viewport's.
    float MaxOffset() const;

    bool WantsDrag() const override { return content != nullptr; }
    void OnBeginDrag(const PointerEventData&) override { velocity_ = 0.0f; }
    void OnDrag(const PointerEventData& e) override;
    void OnEndDrag(const PointerEventData&) override { dragging_ = false; }

private:
    float velocity_ = 0.0f;
    bool dragging_ = false;
};

} // namespace platform
