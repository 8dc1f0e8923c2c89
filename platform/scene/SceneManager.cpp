// SPDX-License-Identifier: MIT
#include "platform/scene/SceneManager.h"

#include "platform/scene/Engine.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

namespace platform {

namespace {

// The lists of components the manager keeps, each component knowing its
// place in a list by one of its slots: a frame that destroys many objects
// does not search a list once for each.
using Slot = std::size_t Component::*;

// Slot and index must agree for every listed component, since Vacate goes straight to the stored
// index instead of searching. A component that sits in two lists therefore needs a slot for each.
void Enlist(std::vector<Component*>& list, Slot slot, Component& c) {
    c.*slot = list.size();
    list.push_back(&c);
}

// Empties c's place in the list, if it has one there.
bool Vacate(std::vector<Component*>& list, Slot slot, Component& c) {
    // The slot alone proves nothing: it may be out of range or name a place now held by another
    // component. Only a matching pointer there counts as being listed.
    const std::size_t at = c.*slot;
    if (at >= list.size() || list[at] != &c) {
        return false;
    }
    // Leaves a null rather than erasing, so the slots of the components behind it stay right.
    // Walkers of the list must skip nulls until Compact runs.
    list[at] = nullptr;
    // The largest size_t fails the range check above, so a second Vacate returns false.
    c.*slot = static_cast<std::size_t>(-1);
    return true;
}

// Drops the emptied places and numbers the rest anew.
void Compact(std::vector<Component*>& list, Slot slot) {
    // Keeps the order of what remains: [A, null, C] becomes [A, C], and C's slot goes from 2 to 1.
    std::erase(list, nullptr);
    for (std::size_t i = 0; i < list.size(); ++i) {
        list[i]->*slot = i;
    }
}

} // namespace

SceneManager::SceneManager(Engine& engine) : engine_(engine) {}

SceneManager::~SceneManager() {
    // End the current scene's objects before the lasting ones they may use.
    if (current_) {
        DestroyScene(*current_);
        current_.reset();
    }
    DestroyScene(lasting_);
}

void SceneManager::LoadScene(std::string name) {
    pendingLoad_ = std::move(name);
}

void SceneManager::LoadSceneNow(const std::string& name) {
    // Built before anything is touched: if this throws, the current scene and the pending destroys
    // are left as they were.
    std::unique_ptr<Scene> scene = engine_.loader.LoadScene(name);
    // Requested destroys go first, while their objects still exist.
    CarryOutDestroys();
    if (current_) {
        DestroyScene(*current_);
    }
    InstallScene(std::move(scene));
}

void SceneManager::InstallScene(std::unique_ptr<Scene> scene) {
    // Frees the previous Scene, which LoadSceneNow has already emptied of objects.
    current_ = std::move(scene);
    engine_.trace.Write("scene", {{"name", current_->Name()}});
    if (beforeSceneWakes) {
        beforeSceneWakes(*current_);
    }
    // Wake in file order; a root moved to the lasting scene during its Awake
    // is still woken with the rest (indices, since Awake may move roots).
    std::vector<GameObject*> roots;
    for (const auto& r : current_->Roots()) {
        roots.push_back(r.get());
    }
    // Watchers hear of every root before the first component wakes, so what an Awake looks up
    // through them already covers the whole scene.
    for (GameObject* r : roots) {
        SubtreeChanged(*r);
    }
    for (GameObject* r : roots) {
        r->WakeComponents();
    }
    if (onSceneLoaded) {
        onSceneLoaded(*current_);
    }
}

// Only the scene_ of the topmost object is consulted, so the walk up must come first.
bool SceneManager::InScene(const GameObject& object) const {
    const GameObject* root = &object;
    while (root->parent_) {
        root = root->parent_;
    }
    // With no current scene, a root that belongs to no scene has a null scene_ equal to
    // current_.get(). The null test makes that case false rather than a match.
    return root->scene_ == current_.get() ? current_ != nullptr : root->scene_ == &lasting_;
}

void SceneManager::Woke(Component& component) {
    component.exactType_ = CanonicalType(typeid(component));
    Enlist(order_, &Component::orderSlot_, component);
    // Components without frame hooks stay out of frameOrder_, so UpdateComponents spends nothing
    // on them, yet ComponentsOf still finds them through order_.
    if (component.frameHooks_) {
        Enlist(frameOrder_, &Component::frameSlot_, component);
    }
    ++version_;
}

// Maps a type_info address to the first address seen for an equal type. If A is known and an equal
// B arrives, B first maps to itself, then the scan finds A and B maps to A. The scan runs once per
// new address.
const std::type_info* SceneManager::CanonicalType(const std::type_info& type) {
    auto [it, added] = canonicalTypes_.try_emplace(&type, &type);
    if (added) {
        for (const auto& [seen, canonical] : canonicalTypes_) {
            if (canonical != &type && *canonical == type) {
                it->second = canonical;
                break;
            }
        }
    }
    return it->second;
}

const std::vector<Component*>& SceneManager::ComponentsOf(const std::type_info& type) {
    TypeCache* cache = nullptr;
    for (TypeCache& c : typeCache_) {
        // Compares addresses only, so two type_info objects of one class get an entry each, both
        // with the same canonical type and the same list.
        if (c.asked == &type) {
            cache = &c;
            break;
        }
    }
    if (!cache) {
        cache = &typeCache_.emplace_back();
        cache->asked = &type;
        cache->type = CanonicalType(type);
    }
    // A new entry has version 0 while version_ starts at 1, so it is filled on first use. A stale
    // list is refilled in place: a reference kept by a caller changes content at a later call, and
    // must be asked for anew after a wake or a destroy.
    if (cache->version != version_) {
        cache->components.clear();
        for (Component* c : order_) {
            if (c && c->exactType_ == cache->type) {
                cache->components.push_back(c);
            }
        }
        cache->version = version_;
    }
    return cache->components;
}

// Moves the whole tree that holds the object, even when called for a child, because scenes own
// roots only. A tree already lasting, or in no scene, is left alone.
void SceneManager::MoveToLasting(GameObject& object) {
    GameObject* root = &object;
    while (root->parent_) {
        root = root->parent_;
    }
    if (root->scene_ == &lasting_ || !root->scene_) {
        return;
    }
    lasting_.AddRoot(root->scene_->ReleaseRoot(root));
    SubtreeChanged(*root);
}

GameObject& SceneManager::CreateObject(std::string name, GameObject* parent) {
    auto object = std::make_unique<GameObject>(engine_, std::move(name));
    if (parent) {
        return parent->AdoptChild(std::move(object));
    }
    if (!current_) {
        current_ = std::make_unique<Scene>("Untitled");
    }
    GameObject& root = *current_->AddRoot(std::move(object));
    SubtreeChanged(root);
    return root;
}

GameObject& SceneManager::Instantiate(const Template& tmpl, GameObject* parent) {
    // A template that fails to build throws here, before anything is attached.
    std::unique_ptr<GameObject> object = engine_.loader.BuildTemplate(tmpl, current_.get());
    GameObject* raw = object.get();
    if (parent) {
        parent->AdoptChild(std::move(object));
    } else {
        if (!current_) {
            current_ = std::make_unique<Scene>("Untitled");
        }
        current_->AddRoot(std::move(object));
        SubtreeChanged(*raw);
    }
    // Waking comes after attaching, so an Awake sees its place in the tree. A copy under an
    // inactive parent, or under one outside the loaded scenes, is not woken here.
    if (raw->ActiveInHierarchy() && InScene(*raw)) {
        raw->WakeComponents();
    }
    return *raw;
}

void SceneManager::Destroy(GameObject& object) {
    if (object.destroyed_) {
        return;
    }
    // The mark takes effect at once, though the object lives until CarryOutDestroys: a repeated
    // request returns early, and ForEachActive passes over the object and its children.
    object.MarkDestroyed();
    pendingDestroy_.push_back(&object);
    SubtreeChanged(object);
}

void SceneManager::AddWatcher(TreeWatcher& watcher) {
    watchers_.push_back(&watcher);
}

void SceneManager::RemoveWatcher(TreeWatcher& watcher) {
    // Removes every entry of this watcher, and does nothing if it was not added.
    std::erase(watchers_, &watcher);
}

void SceneManager::ForEachActive(const std::function<bool(GameObject&)>& visit) const {
    std::function<bool(GameObject&)> walk = [&](GameObject& o) {
        // Returning true means carry on with the siblings; the children of a skipped object are
        // not visited. A false from `visit` travels up through every level and ends the walk.
        if (!o.ActiveSelf() || o.IsDestroyed()) {
            return true;
        }
        if (!visit(o)) {
            return false;
        }
        for (const auto& c : o.Children()) {
            if (!walk(*c)) {
                return false;
            }
        }
        return true;
    };
    for (const Scene* scene :
         {static_cast<const Scene*>(&lasting_), static_cast<const Scene*>(current_.get())}) {
        if (!scene) {
            continue;
        }
        for (const auto& r : scene->Roots()) {
            if (!walk(*r)) {
                return;
            }
        }
    }
}

// Also visits objects marked destroyed but not yet freed. `visit` must not add or remove roots or
// children, since the walk iterates over those lists directly.
void SceneManager::ForEachObject(const std::function<void(GameObject&)>& visit) const {
    std::function<void(GameObject&)> walk = [&](GameObject& o) {
        visit(o);
        for (const auto& c : o.Children()) {
            walk(*c);
        }
    };
    for (const Scene* scene :
         {static_cast<const Scene*>(&lasting_), static_cast<const Scene*>(current_.get())}) {
        if (scene) {
            for (const auto& r : scene->Roots()) {
                walk(*r);
            }
        }
    }
}

GameObject* SceneManager::Find(std::string_view name) const {
    GameObject* found = nullptr;
    ForEachActive([&](GameObject& o) {
        if (o.Name() == name) {
            found = &o;
        }
        return found == nullptr;
    });
    return found;
}

void SceneManager::UpdateComponents() {
    // Components woken during this phase wait for the next frame.
    const std::size_t count = frameOrder_.size();
    // Goes by index because a Start() that wakes a component appends to frameOrder_, which may
    // move its storage.
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = frameOrder_[i];
        if (c && !c->started_ && c->IsActiveAndEnabled()) {
            // Set before the call, so a Start() that throws is not run again. An inactive
            // component keeps it false and is tried again next frame.
            c->started_ = true;
            c->Start();
        }
    }
    // A separate pass, so every Start() of the frame precedes the first Update(). If the component
    // in slot 1 activates the one in slot 0 from its Start(), slot 0 was already passed over: it
    // is not started and gets no Update() until next frame.
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = frameOrder_[i];
        if (c && c->started_ && c->IsActiveAndEnabled()) {
            c->Update();
        }
    }
}

// Ends the object's life but frees nothing; the caller releases the memory afterwards, and must
// compact the lists.
void SceneManager::Teardown(GameObject& object) {
    object.MarkDestroyed();
    object.Teardown();
    // Forget its components so the update order holds no dangling pointers.
    std::function<void(GameObject&)> forget = [&](GameObject& o) {
        ++treeVersion_;
        for (TreeWatcher* w : watchers_) {
            // Told while the object still exists, parent before children, so watchers can drop
            // their pointers to it.
            w->Freeing(o);
        }
        for (const auto& c : o.Components()) {
            if (Vacate(order_, &Component::orderSlot_, *c)) {
                orderHasHoles_ = true;
                ++version_;
            }
            // The result can be ignored: whatever is in frameOrder_ is in order_ too, so the flag
            // above covers both lists.
            Vacate(frameOrder_, &Component::frameSlot_, *c);
        }
        for (const auto& child : o.Children()) {
            forget(*child);
        }
    };
    forget(object);
}

void SceneManager::CompactOrder() {
    Compact(order_, &Component::orderSlot_);
    Compact(frameOrder_, &Component::frameSlot_);
    orderHasHoles_ = false;
}

void SceneManager::DestroyScene(Scene& scene) {
    for (const auto& r : scene.Roots()) {
        Teardown(*r);
    }
    // Freed only after every root is torn down, so teardown code can still reach objects under
    // other roots.
    scene.roots_.clear();
    CompactOrder();
}

void SceneManager::CarryOutDestroys() {
    // Destroys may request more destroys (OnDestroy); run until none are left.
    while (!pendingDestroy_.empty()) {
        // Takes the batch away so that requests made during teardown collect in an empty list and
        // form the next round.
        auto pending = std::move(pendingDestroy_);
        pendingDestroy_.clear();
        const std::unordered_set<GameObject*> pendingSet(pending.begin(), pending.end());
        // Everything is freed after the walk, so every pointer it follows is
        // alive, and each parent drops its destroyed children in one pass.
        std::unordered_set<GameObject*> removed;
        std::vector<GameObject*> parents;
        std::vector<GameObject*> roots;
        for (GameObject* object : pending) {
            // Skip objects whose ancestor is also pending: it takes them along.
            bool ancestorPending = false;
            for (GameObject* p = object->parent_; p; p = p->parent_) {
                if (pendingSet.contains(p)) {
                    ancestorPending = true;
                    break;
                }
            }
            // With P and its child C both pending, C is skipped here and goes when P is freed, so
            // it is torn down once.
            if (ancestorPending || removed.contains(object)) {
                continue;
            }
            Teardown(*object);
            removed.insert(object);
            if (object->parent_) {
                parents.push_back(object->parent_);
            } else if (object->scene_) {
                roots.push_back(object);
            }
        }
        // A parent that loses three children is listed three times; this leaves one entry. No
        // listed parent is itself freed in this round, since its children would have been skipped
        // above.
        std::sort(parents.begin(), parents.end());
        parents.erase(std::unique(parents.begin(), parents.end()), parents.end());
        for (GameObject* parent : parents) {
            std::erase_if(parent->children_,
                          [&removed](const auto& c) { return removed.contains(c.get()); });
        }
        for (GameObject* root : roots) {
            root->scene_->ReleaseRoot(root).reset();
        }
    }
    if (orderHasHoles_) {
        CompactOrder();
    }
}

void SceneManager::FinishFrame() {
    CarryOutDestroys();
    if (pendingLoad_) {
        std::string name = std::move(*pendingLoad_);
        // Cleared before the load is tried, so a refused or failed one is not repeated each frame,
        // and a LoadScene() called during the load stays pending for the next.
        pendingLoad_.reset();
        if (admitLoad && !admitLoad(name)) {
            return;
        }
        try {
            LoadSceneNow(name);
            lastError_.reset();
        } catch (const std::exception& e) {
            // A file that fails to build leaves the current scene in place, but an exception out
            // of InstallScene arrives when the old scene is already gone.
            ReportError(e.what());
        }
    }
}

void SceneManager::ReportError(const std::string& message) {
    // Stored before the callback, so a handler that reads LastError() sees this message.
    lastError_ = message;
    if (onLoadError) {
        onLoadError(message);
    }
}

} // namespace platform
