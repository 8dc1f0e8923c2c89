// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Disposable.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Transform.h"

#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

namespace platform {

class Engine;

// An object of a scene: a name, an active flag, a Transform, its components
// and its children, which it owns. Its lifetime (a CompositeDisposable) ends
// when it is destroyed, and with it everything bound to it. Destruction is
// requested with Destroy() and carried out at the end of the frame.
class GameObject {
public:
    GameObject(Engine& engine, std::string name);
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    Transform transform{*this};

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    Engine& GetEngine() const { return engine_; }

    bool ActiveSelf() const { return activeSelf_; }
    // Active itself and every ancestor active; not destroyed.
    bool ActiveInHierarchy() const;
    // Shows or hides the object; components of a newly active object are
    // woken if they never were.
    void SetActive(bool active);

    GameObject* Parent() const { return parent_; }
    const std::vector<std::unique_ptr<GameObject>>& Children() const { return children_; }
    // Moves this object under `parent` (null: to the scene root), keeping its
    // scene position if `keepWorld`.
    void SetParent(GameObject* parent, bool keepWorld = true);
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    // The direct child with that name, or null.
    GameObject* Child(std::string_view name) const;
    // Slash-separated path from the scene root, for messages.
    std::string Path() const;

    // Adds a component of type T (constructed with `args`) and returns it.
    template <class T, class... Args> T* AddComponent(Args&&... args) {
        auto component = Component::Make<T>(std::forward<Args>(args)...);
        T* raw = component.get();
        Attach(std::move(component), "");
        return raw;
    }
    // Attaches an already built component under its registered type name.
    Component* Attach(std::unique_ptr<Component> component, std::string typeName);

    // The first component that is a T (a component type or an interface one
    // implements), or null. Answers are remembered until a component is added,
    // since the UI and the pointer dispatch ask every frame.
    template <class T> T* GetComponent() const {
        const std::type_info* key = &typeid(T);
        for (const auto& [type, found] : lookups_) {
            if (type == key) {
                return static_cast<T*>(found);
            }
        }
        T* result = nullptr;
        for (const auto& c : components_) {
            if (auto* t = dynamic_cast<T*>(c.get())) {
                result = t;
                break;
            }
        }
        lookups_.emplace_back(key, static_cast<void*>(result));
        return result;
    }
    // Calls `each` with every component that is a T, in the order they were
    // added. The list is remembered as GetComponent's answers are (the
    // drawing passes ask it of every object, every frame); `each` must not
    // add a component to this object.
    template <class T, class F> void ForEachComponent(F&& each) const {
        const std::type_info* key = &typeid(T);
        const std::vector<void*>* list = nullptr;
        for (const auto& [type, found] : listLookups_) {
            if (type == key) {
                list = &found;
                break;
            }
        }
        if (!list) {
            std::vector<void*> found;
            for (const auto& c : components_) {
                if (auto* t = dynamic_cast<T*>(c.get())) {
                    found.push_back(const_cast<void*>(static_cast<const void*>(t)));
                }
            }
            list = &listLookups_.emplace_back(key, std::move(found)).second;
        }
        for (void* found : *list) {
            each(*static_cast<T*>(found));
        }
    }
    // The first T on this object or, depth first, on its children.
    template <class T> T* GetComponentInChildren() const {
        if (T* t = GetComponent<T>()) {
            return t;
        }
        for (const auto& child : children_) {
            if (T* t = child->GetComponentInChildren<T>()) {
                return t;
            }
        }
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

    // The lifetime that ends when this object is destroyed.
    CompositeDisposable& Lifetime() { return lifetime_; }
    // True once Destroy() has been requested for it or an ancestor.
    bool IsDestroyed() const { return destroyed_; }
    // A token that expires when the object is destroyed, for weak references.
    std::weak_ptr<const bool> AliveToken() const { return alive_; }
    template <class T> static Ref<T> MakeRef(T* target) {
        if (!target) {
            return {};
        }
        return Ref<T>(target, target->Object().AliveToken());
    }

    // Takes `child` as the last child without waking it (for builders).
    GameObject& AdoptChild(std::unique_ptr<GameObject> child);

    // Marks the object to survive scene loads (moved to the lasting scene).
    void DontDestroyOnLoad();

private:
    friend class Scene;
    friend class SceneManager;
    void WakeComponents();
    void MarkDestroyed();
    void Teardown();

    Engine& engine_;
    std::string name_;
    bool activeSelf_ = true;
    bool destroyed_ = false;
    GameObject* parent_ = nullptr;
    class Scene* scene_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    // GetComponent's remembered answers: the type asked for and what was found.
    mutable std::vector<std::pair<const std::type_info*, void*>> lookups_;
    // ForEachComponent's remembered lists, kept and dropped with those.
    mutable std::vector<std::pair<const std::type_info*, std::vector<void*>>> listLookups_;
    CompositeDisposable lifetime_;
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

} // namespace platform
