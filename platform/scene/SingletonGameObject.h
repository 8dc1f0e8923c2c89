// SPDX-License-Identifier: MIT
#pragma once

#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"

namespace platform {

// Gives a component type T one lazily found or created instance, for the few
// game objects that stand alone and are reached from anywhere (the
// scene-shared store, the background patterns). T names its object with a
// `static constexpr const char* kTypeName`. The slot is the engine's own
// (among its services), so each engine has its own instance, and it is weak:
// once the instance's object is destroyed, the next Instance() finds or makes
// a new one. Nothing is done at creation; a T that must outlive scene loads
// marks its own object in Awake().
template <class T> class SingletonGameObject : public Component {
public:
    // The T instance: the remembered one if it is alive; else the first active T
    // in the loaded scenes (then remembered); else a new object named after T
    // carrying a new T, which is not remembered but found by the next call.
    static T& Instance(Engine& engine) {
        Ref<T>& remembered = engine.services.Get<Slot>().instance;
        T* current = remembered.Get();
        if (!current || current->Object().IsDestroyed()) {
            remembered = GameObject::MakeRef(engine.scenes.FindObjectOfType<T>());
            current = remembered.Get();
        }
        if (current) {
            return *current;
        }
        GameObject& object = engine.scenes.CreateObject(T::kTypeName);
        return *object.AddComponent<T>();
    }

private:
    // The instance an engine remembers for T.
    struct Slot {
        Ref<T> instance;
    };
};

} // namespace platform
