// SPDX-License-Identifier: MIT
#include "effects/TouchEffect.h"

#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"

#include <optional>

namespace tileback {

namespace {
// Releases the listed elements one per paced tick, starts a grow and a fade tween on each, and
// finally destroys its own object. Awake starts the ticks; ReleaseNext keeps them going while the
// index is in range, and the first index past the end stops them and starts the closing timer.
// Both timers are tied to the object's lifetime.
constexpr platform::Vec3 kStartScale{0, 0, 0};
constexpr platform::Vec3 kEndScale{2, 2, 2};
constexpr platform::Color kStartColor{1, 1, 1, 1};
constexpr platform::Color kEndColor{1, 1, 1, 0};

// The walk starts at the parent, so an object does not count as inside itself.
bool IsInside(const platform::GameObject& object, const platform::GameObject& ancestor) {
    for (const platform::GameObject* o = object.Parent(); o; o = o->Parent()) {
        if (o == &ancestor) {
            return true;
        }
    }
    return false;
}
} // namespace

void TouchEffect::Register(platform::ComponentRegistry& registry) {
    registry.Register<TouchEffect>("TouchEffect")
        .Field("elements", &TouchEffect::elements)
        .Field("animTime", &TouchEffect::animTime);
}

std::string TouchEffect::Problem() const {
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const platform::GameObject* element = elements[i];
        const std::string which = "TouchEffect element " + std::to_string(i);
        // Checked first, because the later checks dereference the element.
        if (!element) {
            return which + " is not set";
        }
        if (!IsInside(*element, Object())) {
            return which + " (" + element->Path() + ") is not inside the effect's object";
        }
        if (!element->GetComponent<platform::Image>()) {
            return which + " (" + element->Path() + ") has no Image";
        }
    }
    return "";
}

void TouchEffect::Awake() {
    GetEngine()
        .scheduler
        .StartPaced(kReleaseInterval,
                    [this](std::int64_t n) { return ReleaseNext(static_cast<std::size_t>(n)); })
        .AddTo(Object());
}

bool TouchEffect::ReleaseNext(std::size_t n) {
    if (n < elements.size()) {
        platform::GameObject* element = elements[n];
        // Checked again at release, since an element may have been destroyed or moved out after
        // the effect started.
        if (element && !element->IsDestroyed() && IsInside(*element, Object())) {
            Release(*element);
        }
        return true;
    }
    platform::Engine& engine = GetEngine();
    // With three elements, ticks 0 to 2 release and tick 3 starts this wait. The last element
    // began one tick earlier, so its tweens have run their `animTime` before the object goes.
    engine.scheduler
        .StartHeld(animTime, std::nullopt, [this] { GetEngine().scenes.Destroy(Object()); })
        .AddTo(Object());
    return false;
}

void TouchEffect::Release(platform::GameObject& element) {
    element.SetParent(&Object(), true);
    element.transform.SetPosition(GetTransform().Position());

    platform::tween::TweenManager& tweens = GetEngine().tweens;
    platform::GameObject* target = &element;
    tweens
        .FromTo<platform::Vec3>([target](platform::Vec3 s) { target->transform.localScale = s; },
                                kStartScale, kEndScale, animTime)
        .SetLink(target);
    // An element without an Image still grows; it just has no fade.
    if (platform::Image* image = element.GetComponent<platform::Image>()) {
        tweens
            .FromTo<platform::Color>([image](platform::Color c) { image->color = c; }, kStartColor,
                                     kEndColor, animTime)
            .SetLink(target);
    }
}

} // namespace tileback
