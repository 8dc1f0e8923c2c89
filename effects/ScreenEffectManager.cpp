// SPDX-License-Identifier: MIT
#include "effects/ScreenEffectManager.h"

#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/Angles.h"
#include "platform/tween/Wait.h"
#include "platform/ui/Text.h"
#include "effects/FadeManager.h"

namespace tileback {

using platform::Vec3;
using platform::tween::Ease;

namespace {

// Plays the ready, go and time-up effects by tweening the scale, rotation and text alpha of scene
// objects, any of which may be unset. Awake hides them all, and each effect shows its own before
// animating. The ready pulse restarts itself and carries the component's object as its id, which
// is how CancelAllAnimate finds it; the go and time-up tweens carry no id, so cancelling hides
// their objects without killing those tweens. The time-up effect is a coroutine that waits on one
// tween per step.
platform::tween::Tween ScaleTo(platform::Engine& engine, platform::GameObject& object, Vec3 end,
                               float time) {
    platform::Transform* t = &object.transform;
    return engine.tweens
        .To<Vec3>([t] { return t->localScale; }, [t](Vec3 s) { t->localScale = s; }, end, time)
        .SetLink(&object);
}

platform::tween::Tween RotateToZero(platform::Engine& engine, platform::GameObject& object,
                                    float time) {
    platform::Transform* t = &object.transform;
    // The end angles are worked out once, from the rotation at the time of the call, so the object
    // must already be in its starting pose.
    Vec3 end = platform::tween::ShortestAngles(t->localEulerAngles, Vec3{0, 0, 0});
    return engine.tweens
        .To<Vec3>([t] { return t->localEulerAngles; }, [t](Vec3 r) { t->localEulerAngles = r; },
                  end, time)
        .SetLink(&object);
}

// A null `text` still gives a tween that can be awaited: it reads 0, writes nothing and has no
// link. Callers therefore need no separate path for an object without a Text.
platform::tween::Tween AlphaTo(platform::Engine& engine, platform::Text* text, float end,
                               float time) {
    return engine.tweens
        .To<float>([text] { return text ? text->color.a : 0.0f; },
                   [text](float a) {
                       if (text) {
                           text->color.a = a;
                       }
                   },
                   end, time)
        .SetLink(text ? static_cast<const void*>(&text->Object()) : nullptr);
}

} // namespace

void ScreenEffectManager::Register(platform::ComponentRegistry& registry) {
    registry.Register<ScreenEffectManager>("ScreenEffectManager")
        .Field("effectBackObject", &ScreenEffectManager::effectBackObject)
        .Field("timeupTextObject", &ScreenEffectManager::timeupTextObject)
        .Field("readyTextObject", &ScreenEffectManager::readyTextObject)
        .Field("goTextObject", &ScreenEffectManager::goTextObject)
        .Field("fadeManager", &ScreenEffectManager::fadeManager);
}

void ScreenEffectManager::Awake() {
    HideAll();
}

void ScreenEffectManager::Show(std::initializer_list<platform::GameObject*> objects) {
    for (platform::GameObject* o : objects) {
        if (o) {
            o->SetActive(true);
        }
    }
}

void ScreenEffectManager::Hide(std::initializer_list<platform::GameObject*> objects) {
    for (platform::GameObject* o : objects) {
        if (o) {
            o->SetActive(false);
        }
    }
}

void ScreenEffectManager::HideAll() {
    Hide({effectBackObject, timeupTextObject, readyTextObject, goTextObject});
}

void ScreenEffectManager::EmitReadyAnimation() {
    if (!readyTextObject) {
        return;
    }
    Show({readyTextObject});
    platform::Engine& engine = GetEngine();
    auto sequence = engine.tweens.Sequence();
    // Both targets keep y at 0.8 of x (1.04 / 1.3 and 0.8 / 1.0), so the text keeps its
    // proportions. One pulse lasts 0.65 + 0.65 = 1.3 s.
    sequence.Append(
        ScaleTo(engine, *readyTextObject, {1.3f, 1.04f, 1.3f}, 0.65f).SetEase(Ease::OutCirc));
    sequence.Append(
        ScaleTo(engine, *readyTextObject, {1.0f, 0.8f, 1.0f}, 0.65f).SetEase(Ease::InCirc));
    sequence.OnComplete([this] { EmitReadyAnimation(); });
    // Set again on every pass, so a kill by this id reaches whichever pulse is running.
    sequence.SetId(&Object());
    sequence.SetLink(&Object());
}

void ScreenEffectManager::CancelAllAnimate() {
    // Kill before hiding: a pulse that completed later would call EmitReadyAnimation and show the
    // text again.
    GetEngine().tweens.KillById(&Object());
    HideAll();
}

void ScreenEffectManager::EmitGoAnimation() {
    if (!goTextObject) {
        return;
    }
    Show({goTextObject});
    platform::Engine& engine = GetEngine();
    ScaleTo(engine, *goTextObject, {1.0f, 0.8f, 1.0f}, 0.7f).SetEase(Ease::OutCubic);
    platform::GameObject* go = goTextObject;
    // Runs beside the scale tween for the same 0.7 s, and its completion alone hides the object.
    AlphaTo(engine, go->GetComponent<platform::Text>(), 0.0f, 0.7f).OnComplete([go] {
        go->SetActive(false);
    });
}

void ScreenEffectManager::EmitTimeupAnimation(std::function<void()> onComplete) {
    // Tied to the object's lifetime: if the object ends first, the routine stops and `onComplete`
    // is not called.
    GetEngine().routines.Start(StartTimeupAnimation(std::move(onComplete))).AddTo(Object());
}

// With a text the waits add up to 0.4 + 0.5 + 1.0 = 1.9 s; without one the first two are skipped
// and 1.0 s remains. `onComplete` must hold a callable, since it is called unchecked.
platform::Routine ScreenEffectManager::StartTimeupAnimation(std::function<void()> onComplete) {
    platform::Engine& engine = GetEngine();
    platform::GameObject* text = timeupTextObject;
    platform::GameObject* band = effectBackObject;

    // Step 0: the text and its band swing in.
    Show({band, text});
    platform::Text* label = text ? text->GetComponent<platform::Text>() : nullptr;
    platform::tween::Tween textTurn;
    if (text) {
        ScaleTo(engine, *text, Vec3{1.0f, 0.8f, 1.0f} * 0.8f, 0.4f).SetEase(Ease::OutQuint);
    }
    if (band) {
        ScaleTo(engine, *band, {600.0f, 1.0f, 0.0f}, 0.4f).SetEase(Ease::OutQuint);
        RotateToZero(engine, *band, 0.4f);
    }
    if (text) {
        textTurn = RotateToZero(engine, *text, 0.4f);
        // Waiting on the turn alone is enough, because the other tweens of this step also last 0.4
        // s.
        co_await platform::tween::WaitForCompletion(textTurn);

        // Step 1: the text settles.
        auto settle = ScaleTo(engine, *text, Vec3{0.95f, 0.76f, 0.5f} * 0.8f, 0.5f);
        co_await platform::tween::WaitForCompletion(settle);
    }

    // Step 2: the screen goes dark while the text blows up and fades.
    if (fadeManager) {
        fadeManager->FadeOut(1.0f, Ease::Linear);
    }
    if (band) {
        ScaleTo(engine, *band, {600.0f, 0.0f, 0.0f}, 1.0f).SetEase(Ease::OutExpo);
    }
    if (text) {
        ScaleTo(engine, *text, {11.0f, 11.0f, 11.0f}, 1.0f).SetEase(Ease::OutExpo);
    }
    // The fade, the band, the text's growth and the screen fade all take 1 s, so this one wait
    // covers the step, even when `label` is null.
    auto fade = AlphaTo(engine, label, 0.0f, 1.0f).SetEase(Ease::OutExpo);
    co_await platform::tween::WaitForCompletion(fade);

    // Step 3.
    onComplete();
}

} // namespace tileback
