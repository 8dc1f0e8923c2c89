// SPDX-License-Identifier: MIT
#include "platform/scene/Scene.h"

#include <algorithm>

namespace platform {

// Keeps a scene's list of root objects and looks objects up by path. AddRoot and ReleaseRoot hand
// ownership in and out and keep the object's scene_ in step; ReleaseRoot gives null for an object
// that is no root here.
GameObject* Scene::AddRoot(std::unique_ptr<GameObject> object) {
    object->scene_ = this;
    object->parent_ = nullptr;
    roots_.push_back(std::move(object));
    return roots_.back().get();
}

std::unique_ptr<GameObject> Scene::ReleaseRoot(GameObject* object) {
    auto it = std::find_if(roots_.begin(), roots_.end(),
                           [object](const auto& r) { return r.get() == object; });
    if (it == roots_.end()) {
        return nullptr;
    }
    auto out = std::move(*it);
    roots_.erase(it);
    out->scene_ = nullptr;
    return out;
}

// The first part picks a root and later parts go down through Child. The first match at each level
// is final, so a same-named sibling is not tried. An empty path gives null.
GameObject* Scene::FindPath(std::string_view path) const {
    GameObject* current = nullptr;
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        if (!current) {
            auto it = std::find_if(roots_.begin(), roots_.end(),
                                   [part](const auto& r) { return r->Name() == part; });
            if (it == roots_.end()) {
                return nullptr;
            }
            current = it->get();
        } else if (!(current = current->Child(part))) {
            return nullptr;
        }
        if (slash == std::string_view::npos) {
            break;
        }
        path.remove_prefix(slash + 1);
    }
    return current;
}

} // namespace platform
