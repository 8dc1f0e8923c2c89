// SPDX-License-Identifier: MIT
#pragma once

namespace platform {

class GameObject;

// Hears of changes to the trees of the loaded scenes as they are made, so
// that what it derived from a walk of them (the UI's raycast targets) stays
// true without another walk. Registered with SceneManager::AddWatcher. It is
// told in the middle of the code that makes the change: it must only take
// note, and change nothing.
class TreeWatcher {
public:
    virtual ~TreeWatcher() = default;
    // `object` came into a tree, moved to another parent or to another place
    // among its siblings, was shown or hidden, was given a component or was
    // marked destroyed: what a walk finds in its subtree, and where, may have
    // changed. Objects of trees still being built are told of too.
    virtual void SubtreeChanged(GameObject& object) = 0;
    // `object`, of a loaded scene, is about to be freed: no pointer to it may
    // be kept.
    virtual void Freeing(GameObject& object) = 0;
};

} // namespace platform
