// SPDX-License-Identifier: MIT
#include "platform/ui/ScrollView.h"

#include "platform/scene/Engine.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace platform {

// Scrolls by moving the content's anchored y, which is itself the offset, so there is no second
// copy to keep in step. OnDrag and the glide in Update both go through SetScrollOffset, which
// clamps to MaxOffset. OnDrag leaves a speed in velocity_, and Update spends it once OnEndDrag has
// cleared dragging_.
float ScrollView::MaxOffset() const {
    const auto* viewport = Object().GetComponent<RectTransform>();
    if (!content || !viewport) {
        return 0.0f;
    }
    return std::max(0.0f, content->Size().y - viewport->Size().y);
}

float ScrollView::ScrollOffset() const {
    return content ? content->AnchoredPosition().y : 0.0f;
}

void ScrollView::SetScrollOffset(float offset) {
    if (!content) {
        return;
    }
    Vec2 p = content->AnchoredPosition();
    // MaxOffset is never below 0, which keeps the bounds in the order std::clamp needs: content
    // 900 high in a viewport of 600 allows 0 to 300.
    p.y = std::clamp(offset, 0.0f, MaxOffset());
    content->SetAnchoredPosition(p);
}

void ScrollView::OnDrag(const PointerEventData& e) {
    if (!content) {
        return;
    }
    dragging_ = true;
    // The pointer's move in the content's parent coordinates (canvas units, y up).
    const Transform& frame = content->Object().Parent() ? content->Object().Parent()->transform
                                                        : content->Object().transform;
    // Both points go through the same inverse, so the frame's own position cancels out of dy.
    const Vec3 now = frame.InverseTransformPoint({e.position.x, e.position.y, 0.0f});
    const Vec3 before =
        frame.InverseTransformPoint({e.position.x - e.delta.x, e.position.y - e.delta.y, 0.0f});
    const float dy = now.y - before.y;
    SetScrollOffset(ScrollOffset() + dy);
    const float dt = GetEngine().clock.DeltaTime();
    if (dt > 0.0f) {
        velocity_ = dy / dt;
    }
}

void ScrollView::Update() {
    if (!content) {
        return;
    }
    const float dt = GetEngine().clock.DeltaTime();
    if (!dragging_ && inertia && velocity_ != 0.0f && dt > 0.0f) {
        SetScrollOffset(ScrollOffset() + velocity_ * dt);
        // Raising to dt makes the decay independent of the frame rate: at 0.135, half a second
        // keeps about 0.37 of the speed.
        velocity_ *= std::pow(decelerationRate, dt);
        if (std::abs(velocity_) < 1.0f || ScrollOffset() <= 0.0f || ScrollOffset() >= MaxOffset()) {
            velocity_ = 0.0f;
        }
    } else if (!dragging_) {
        // Clamps again in case a size changed: at offset 250, a MaxOffset fallen to 100 pulls the
        // content back to 100.
        SetScrollOffset(ScrollOffset());
    }
}

} // namespace platform
