// SPDX-License-Identifier: MIT
#include "platform/scene/GameObject.h"

#include "platform/scene/Engine.h"

#include <algorithm>
#include <cassert>

namespace platform {

// Keeps a tree of objects and decides when their components wake. An object owns its children and
// components, while parent_ and scene_ are plain back pointers: a root has a scene_ and no
// parent_, a child the reverse. Attach, SetActive and SetParent share one test, active up to the
// top and held by a scene, before Awake may run. Destruction is split: MarkDestroyed flags the
// subtree, Teardown runs OnDestroy and ends lifetimes, and the destructor frees what is left.
GameObject::GameObject(Engine& engine, std::string name)
    : engine_(engine), name_(std::move(name)) {}

GameObject::~GameObject() {
    // Children go first, then this object's components, newest first.
    children_.clear();
    lifetime_.Dispose();
    while (!components_.empty()) {
        components_.pop_back();
    }
}

bool GameObject::ActiveInHierarchy() const {
    for (const GameObject* o = this; o; o = o->parent_) {
        if (!o->activeSelf_ || o->destroyed_) {
            return false;
        }
    }
    return true;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) {
        return;
    }
    activeSelf_ = active;
    engine_.scenes.SubtreeChanged(*this);
    if (active && ActiveInHierarchy() && engine_.scenes.InScene(*this)) {
        WakeComponents();
    }
}

// Looks only at this object's own flags, so callers check the ancestors first. Below it, an
// inactive child stops the descent into its subtree.
void GameObject::WakeComponents() {
    if (!activeSelf_ || destroyed_) {
        return;
    }
    // Index loops: Awake may add components or children.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component& c = *components_[i];
        if (!c.awoken_) {
            // Set before Awake runs, so that a nested wake, such as Awake toggling the object's
            // active flag, does not wake the component twice.
            c.awoken_ = true;
            engine_.scenes.Woke(c);
            c.Awake();
        }
    }
    for (std::size_t i = 0; i < children_.size(); ++i) {
        children_[i]->WakeComponents();
    }
}

Component* GameObject::Attach(std::unique_ptr<Component> component, std::string typeName) {
    Component* raw = component.get();
    raw->object_ = this;
    raw->typeName_ = typeName.empty() ? engine_.registry.NameOf(*raw) : std::move(typeName);
    components_.push_back(std::move(component));
    // Both caches are dropped because a remembered null or list may now be wrong.
    lookups_.clear();
    listLookups_.clear();
    engine_.scenes.SubtreeChanged(*this);
    if (ActiveInHierarchy() && engine_.scenes.InScene(*this)) {
        raw->awoken_ = true;
        engine_.scenes.Woke(*raw);
        raw->Awake();
    }
    return raw;
}

void GameObject::SetParent(GameObject* parent, bool keepWorld) {
    if (parent == parent_) {
        return;
    }
    // Read while the old parent still applies; once parent_ changes, the same local values would
    // give another position.
    const Vec3 world = transform.Position();
    std::unique_ptr<GameObject> self;
    if (parent_) {
        auto it = std::find_if(parent_->children_.begin(), parent_->children_.end(),
                               [this](const auto& c) { return c.get() == this; });
        assert(it != parent_->children_.end());
        self = std::move(*it);
        parent_->children_.erase(it);
    } else if (scene_) {
        self = scene_->ReleaseRoot(this);
    }
    assert(self && "SetParent needs an object owned by a scene or a parent");
    Scene* scene = scene_;
    if (!scene) {
        // Only a root carries scene_, so a child climbs to its topmost ancestor to learn its
        // scene. This has to happen before parent_ is overwritten below.
        for (GameObject* p = parent_; p && !scene; p = p->parent_) {
            scene = p->scene_;
        }
    }
    parent_ = parent;
    scene_ = nullptr;
    if (parent) {
        parent->children_.push_back(std::move(self));
    } else if (scene) {
        scene->AddRoot(std::move(self));
    }
    if (keepWorld) {
        transform.SetPosition(world);
    }
    engine_.scenes.SubtreeChanged(*this);
    if (ActiveInHierarchy() && engine_.scenes.InScene(*this)) {
        WakeComponents();
    }
}

// A root reports 0, whatever its place in the scene's list.
int GameObject::SiblingIndex() const {
    if (!parent_) {
        return 0;
    }
    const auto& siblings = parent_->children_;
    auto it = std::find_if(siblings.begin(), siblings.end(),
                           [this](const auto& c) { return c.get() == this; });
    return static_cast<int>(it - siblings.begin());
}

void GameObject::SetSiblingIndex(int index) {
    if (!parent_) {
        return;
    }
    auto& siblings = parent_->children_;
    int from = SiblingIndex();
    // `to` is the index after removal. In A B C D, moving A to 2 leaves B C D and inserts at 2,
    // giving B C A D. An index past either end is clamped.
    int to = std::clamp(index, 0, static_cast<int>(siblings.size()) - 1);
    if (to == from) {
        return;
    }
    auto self = std::move(siblings[from]);
    siblings.erase(siblings.begin() + from);
    siblings.insert(siblings.begin() + to, std::move(self));
    engine_.scenes.SubtreeChanged(*this);
}

GameObject* GameObject::Child(std::string_view name) const {
    for (const auto& c : children_) {
        if (c->name_ == name) {
            return c.get();
        }
    }
    return nullptr;
}

std::string GameObject::Path() const {
    return parent_ ? parent_->Path() + "/" + name_ : name_;
}

GameObject& GameObject::AdoptChild(std::unique_ptr<GameObject> child) {
    child->parent_ = this;
    child->scene_ = nullptr;
    children_.push_back(std::move(child));
    engine_.scenes.SubtreeChanged(*children_.back());
    return *children_.back();
}

void GameObject::DontDestroyOnLoad() {
    engine_.scenes.MoveToLasting(*this);
}

void GameObject::MarkDestroyed() {
    destroyed_ = true;
    for (auto& c : children_) {
        c->MarkDestroyed();
    }
}

// Children finish first, so a parent's OnDestroy runs when theirs have already run. Components
// that never woke get no OnDestroy.
void GameObject::Teardown() {
    for (auto& c : children_) {
        c->Teardown();
    }
    for (auto& c : components_) {
        if (c->awoken_) {
            c->OnDestroy();
        }
    }
    lifetime_.Dispose();
    engine_.tweens.KillLinked(this);
    for (auto& c : components_) {
        engine_.tweens.KillLinked(c.get());
    }
    // Last, so a Ref to this object or its components still reads non-null during OnDestroy.
    alive_.reset();
}

} // namespace platform
