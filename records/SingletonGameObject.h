#pragma once

#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"

namespace tileback {

// Gives a component type T one lazily found or created instance. The slot is
// class-wide and weak: once the instance's object is destroyed, or belongs to
// another engine, the next Instance() finds or makes a new one.
template <class T> class SingletonGameObject : public platform::Component {
public:
    // The T instance: the remembered one if it is alive; else the first active T
    // in the loaded scenes (then remembered); else a new object named after T
    // carrying a new T, which is not remembered but found by the next call.
    static T& Instance(platform::Engine& engine) {
        T* current = instance_.Get();
        if (!current || &current->GetEngine() != &engine || current->Object().IsDestroyed()) {
            instance_ = platform::GameObject::MakeRef(engine.scenes.FindObjectOfType<T>());
            current = instance_.Get();
        }
        if (current) {
            return *current;
        }
        platform::GameObject& object = engine.scenes.CreateObject(T::kTypeName);
        return *object.AddComponent<T>();
    }

private:
    static inline platform::Ref<T> instance_;
};

} // namespace tileback
