// SPDX-License-Identifier: MIT
#include "platform/ui/VerticalLayout.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace platform {

void VerticalLayout::Arrange() {
    // Offsets from the top edge are negative, as y points up; each child moves y further down.
    float y = -paddingTop;
    bool any = false;
    for (const auto& child : Object().Children()) {
        auto* rect = child->GetComponent<RectTransform>();
        if (!rect || !child->ActiveSelf() || child->IsDestroyed()) {
            continue;
        }
        // Half the difference recentres the child between unequal paddings: left 20 and right 10
        // give x = 5 and, when stretched, a width 30 less than the parent's.
        const float x = (paddingLeft - paddingRight) * 0.5f;
        if (controlWidth) {
            rect->anchorMin = {0.0f, 1.0f};
            rect->anchorMax = {1.0f, 1.0f};
            rect->sizeDelta.x = -(paddingLeft + paddingRight);
        } else {
            rect->anchorMin = {0.5f, 1.0f};
            rect->anchorMax = {0.5f, 1.0f};
        }
        rect->pivot = {0.5f, 1.0f};
        rect->SetAnchoredPosition({x, y});
        y -= rect->sizeDelta.y + spacing;
        any = true;
    }
    // The loop adds a spacing after the last child too, taken off here. Paddings of 10, spacing 5
    // and heights 20 and 30 leave y at -70, so 70 - 5 + 10 = 75.
    contentHeight_ = -y - (any ? spacing : 0.0f) + paddingBottom;
    if (fitHeight) {
        if (auto* own = Object().GetComponent<RectTransform>()) {
            own->sizeDelta.y = contentHeight_;
        }
    }
}

} // namespace platform
