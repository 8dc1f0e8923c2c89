// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Disposable.h"

#include <cstddef>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace platform {

class Engine;
class GameObject;
class Transform;

// Base of every behaviour attached to a GameObject. The engine calls Awake()
// once when the object first becomes active in a scene (after all scene fields
// are assigned), Start() before the first Update(), Update() once a frame while
// the object is active, and OnDestroy() when the object is destroyed.
class Component {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    virtual void Awake() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnDestroy() {}
    // A pointer came over this object's hit area (see platform/input).
    virtual void OnPointerEnter(long long /*pointerId*/) {}

    // The object this component is attached to.
    GameObject& Object() const { return *object_; }
    Transform& GetTransform() const;
    Engine& GetEngine() const;
    // The lifetime of the owning object: disposed when it is destroyed.
    CompositeDisposable& Lifetime() const;
    // The registered type name ("Tile", "Image", ...).
    const std::string& TypeName() const { return typeName_; }
    // True while the object is active in the hierarchy and not being destroyed.
    bool IsActiveAndEnabled() const;

    // Whether T has a Start() or an Update() of its own (or from a base
    // between it and Component). A scene holds hundreds of components
    // (every tile's renderer and collider) that have neither; the scene
    // manager visits only those that do each frame.
    template <class T> static constexpr bool HasFrameHooks() {
        if constexpr (requires {
                          &T::Start;
                          &T::Update;
                      }) {
            return !std::is_same_v<decltype(&T::Start), void (Component::*)()> ||
                   !std::is_same_v<decltype(&T::Update), void (Component::*)()>;
        } else {
            // Overloaded, or out of reach from here: visited, as any other.
            return true;
        }
    }
    // A new T, marked with whether it needs those visits.
    template <class T, class... Args> static std::unique_ptr<T> Make(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        static_cast<Component&>(*component).frameHooks_ = HasFrameHooks<T>();
        return component;
    }

private:
    friend class GameObject;
    friend class SceneManager;
    GameObject* object_ = nullptr;
    std::string typeName_;
    // Where the scene manager keeps this component in its waking order, and
    // in the part of it that gets Start() and Update().
    std::size_t orderSlot_ = static_cast<std::size_t>(-1);
    std::size_t frameSlot_ = static_cast<std::size_t>(-1);
    // The scene manager's canonical type_info of its class, once awake.
    const std::type_info* exactType_ = nullptr;
    // False only for a class known to have no Start() or Update() of its own.
    bool frameHooks_ = true;
    bool awoken_ = false;
    bool started_ = false;
};

} // namespace platform
