// SPDX-License-Identifier: MIT
#pragma once

#include <typeinfo>
#include <utility>
#include <vector>

namespace platform {

// A pass's table of drawers by component type: which drawing functions draw
// which kind of component, so that the components themselves stay plain data
// that a run without drawing keeps too. A type without a drawer of its own
// takes the drawer of the first added type it derives from, or none. What
// each type resolved to is remembered, so a frame's look-ups compare a few
// pointers.
template <class Base, class Drawer> class DrawerTable {
public:
    // Draws components of type T (and of types derived from it that have no
    // drawer of their own) with `drawer`.
    template <class T> void Add(Drawer drawer) {
        entries_.push_back(
            {&typeid(T), [](const Base& b) { return dynamic_cast<const T*>(&b) != nullptr; },
             drawer});
        resolved_.clear();
    }

    // The drawer of `drawable`'s type; null when there is none.
    const Drawer* For(const Base& drawable) {
        const std::type_info& type = typeid(drawable);
        for (const auto& [known, drawer] : resolved_) {
            if (known == &type) {
                return drawer;
            }
        }
        const Drawer* found = nullptr;
        for (const Entry& e : entries_) {
            if (*e.type == type) {
                found = &e.drawer;
                break;
            }
        }
        for (const Entry& e : entries_) {
            if (found) {
                break;
            }
            if (e.isA(drawable)) {
                found = &e.drawer;
            }
        }
        resolved_.emplace_back(&type, found);
        return found;
    }

private:
    struct Entry {
        const std::type_info* type;
        bool (*isA)(const Base&);
        Drawer drawer;
    };
    std::vector<Entry> entries_;
    // Types met so far and their drawers (into entries_, which Add clears it for).
    std::vector<std::pair<const std::type_info*, const Drawer*>> resolved_;
};

} // namespace platform
