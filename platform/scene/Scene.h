// SPDX-License-Identifier: MIT
#pragma once

#include "platform/scene/GameObject.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

// A loaded scene: a name and the root objects it owns.
class Scene {
public:
    explicit Scene(std::string name) : name_(std::move(name)) {}

    const std::string& Name() const { return name_; }
    const std::vector<std::unique_ptr<GameObject>>& Roots() const { return roots_; }
    // Takes ownership of a root object.
    GameObject* AddRoot(std::unique_ptr<GameObject> object);
    // Gives up a root object (to move it elsewhere).
    std::unique_ptr<GameObject> ReleaseRoot(GameObject* object);
    // The object at a slash-separated path from the roots, or null.
    GameObject* FindPath(std::string_view path) const;

private:
    friend class SceneManager;
    std::string name_;
    std::vector<std::unique_ptr<GameObject>> roots_;
};

} // namespace platform
