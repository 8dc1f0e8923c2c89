// SPDX-License-Identifier: MIT
#pragma once

#include "platform/scene/Scene.h"
#include "platform/scene/Template.h"
#include "platform/scene/TreeWatcher.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace platform {

class Engine;

// Owns the loaded scenes: the current one and the lasting one that holds the
// objects marked to survive loads. Loads are requests carried out at the end
// of the frame, as are destroys; the tree is never changed while it is walked.
class SceneManager {
public:
    explicit SceneManager(Engine& engine);
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;
    ~SceneManager();

    // Requests scene `name` (scenes-data/NAME.json) to replace the current one
    // at the end of this frame. A later request in the same frame wins.
    void LoadScene(std::string name);
    // Loads a scene at once; throws SceneDataError and keeps the current scene
    // if the file is bad.
    void LoadSceneNow(const std::string& name);
    const std::optional<std::string>& PendingLoad() const { return pendingLoad_; }
    // The current scene, or null before the first load.
    Scene* Current() const { return current_.get(); }
    Scene& Lasting() { return lasting_; }
    // Called when a requested load fails, or when scene data proves faulty
    // while it runs (see ReportError); the error is also kept in LastError().
    std::function<void(const std::string& message)> onLoadError;
    const std::optional<std::string>& LastError() const { return lastError_; }
    // Reports a fault of scene data found while the scene runs, such as a
    // binding that calls itself: kept in LastError() and passed to onLoadError.
    void ReportError(const std::string& message);
    // Consulted as a requested load (LoadScene) is carried out: a load it
    // refuses is dropped, nothing is read for it, and the current scene
    // stays. Empty: every load goes ahead.
    std::function<bool(const std::string& name)> admitLoad;
    // Called after each scene load, once its objects are awake.
    std::function<void(Scene& scene)> onSceneLoaded;
    // Called at each scene load once its objects are built, before any of
    // them wakes: the moment to set what the scene's components start from.
    std::function<void(Scene& scene)> beforeSceneWakes;

    // A new empty object at the root of the current scene, or under `parent`.
    GameObject& CreateObject(std::string name, GameObject* parent = nullptr);
    // Builds a copy of a template under `parent` (null: the scene root).
    GameObject& Instantiate(const Template& tmpl, GameObject* parent = nullptr);
    // Requests the object and its children to be destroyed at the end of the frame.
    void Destroy(GameObject& object);

    // The first active object with that name, in the lasting scene then the current one.
    GameObject* Find(std::string_view name) const;
    // The first active component of type T in the loaded scenes.
    template <class T> T* FindObjectOfType() const {
        T* found = nullptr;
        ForEachActive([&found](GameObject& object) {
            if (!found) {
                if (T* t = object.GetComponent<T>()) {
                    found = t;
                }
            }
            return found == nullptr;
        });
        return found;
    }
    // Every awake component whose dynamic type is exactly T, in the order they
    // woke, active or not (callers check IsActiveAndEnabled). Cached until a
    // component wakes or is destroyed, so per-frame lookups stay cheap.
    template <class T> const std::vector<Component*>& ComponentsOfExactType() {
        return ComponentsOf(typeid(T));
    }
    const std::vector<Component*>& ComponentsOf(const std::type_info& type);

    // Visits active objects depth first until `visit` returns false.
    void ForEachActive(const std::function<bool(GameObject&)>& visit) const;
    // Visits every object, active or not, depth first, roots in order.
    void ForEachObject(const std::function<void(GameObject&)>& visit) const;

    // Changes whenever a tree may have changed as a TreeWatcher hears it
    // (an object came, moved, was shown or hidden, was given a component,
    // was marked destroyed or freed): what was derived from a walk of the
    // trees holds while it stays the same.
    std::uint64_t TreeVersion() const { return treeVersion_; }

    // Tells `watcher` of every change to the trees from now on; `watcher`
    // must be removed before it ends.
    void AddWatcher(TreeWatcher& watcher);
    void RemoveWatcher(TreeWatcher& watcher);

    // Frame phase: Start() of components not yet started, then Update() of every
    // active component in the order they woke.
    void UpdateComponents();
    // Frame phase: destroys requested this frame, then a requested load.
    void FinishFrame();

    // --- Used by GameObject ---
    void Woke(Component& component);
    void MoveToLasting(GameObject& object);
    bool InScene(const GameObject& object) const;
    void SubtreeChanged(GameObject& object) {
        ++treeVersion_;
        for (TreeWatcher* w : watchers_) {
            w->SubtreeChanged(object);
        }
    }

private:
    void Teardown(GameObject& object);
    void CarryOutDestroys();
    void DestroyScene(Scene& scene);
    // Drops the holes destroys left in the update order.
    void CompactOrder();
    void InstallScene(std::unique_ptr<Scene> scene);

    Engine& engine_;
    std::unique_ptr<Scene> current_;
    Scene lasting_{"DontDestroyOnLoad"};
    std::optional<std::string> pendingLoad_;
    std::optional<std::string> lastError_;
    std::vector<Component*> order_;
    // The components of order_ whose class has a Start() or an Update(), in
    // the same order: what the frame's update phase walks.
    std::vector<Component*> frameOrder_;
    // The one type_info the manager keys a class by: a class may have more
    // than one (from different shared objects), which compare equal only by
    // their names. Each is worked out once; from then on a pointer compares.
    const std::type_info* CanonicalType(const std::type_info& type);
    struct TypeCache {
        // The type as asked for, and its canonical one.
        const std::type_info* asked = nullptr;
        const std::type_info* type = nullptr;
        std::vector<Component*> components;
        std::uint64_t version = 0;
    };
    // A deque, so that a list handed out stays where it is as others are added.
    std::deque<TypeCache> typeCache_;
    std::unordered_map<const std::type_info*, const std::type_info*> canonicalTypes_;
    // Bumped whenever the set of awake components changes.
    std::uint64_t version_ = 1;
    std::uint64_t treeVersion_ = 1;
    std::vector<GameObject*> pendingDestroy_;
    bool orderHasHoles_ = false;
    std::vector<TreeWatcher*> watchers_;
};

} // namespace platform
