#pragma once

#include "platform/core/Disposable.h"

#include <cstddef>
#include <string>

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

private:
    friend class GameObject;
    friend class SceneManager;
    GameObject* object_ = nullptr;
    std::string typeName_;
    // Where the scene manager keeps this component in its update order.
    std::size_t orderSlot_ = static_cast<std::size_t>(-1);
    bool awoken_ = false;
    bool started_ = false;
};

} // namespace platform
