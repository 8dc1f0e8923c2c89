// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace platform {

// The services one engine carries for the game, one instance a type: what
// the game hands in at start-up (its data file, its ranking client) and what
// the engine's stand-alone objects remember (SingletonGameObject's slots).
// They are reached through their engine, never through globals, so two
// engines in one process share none of them. The engine knows none of these
// types: a slot is keyed by the type itself, and a type private to one
// source file makes a slot no other file can reach.
//
// Services end in the reverse order of their arrival. Main thread only.
class Services {
public:
    Services() = default;
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;
    ~Services();

    // Makes a T from `args` and puts it in T's slot, ending the one there
    // before (whose holders of Share() keep it until they let go).
    template <class T, class... Args> T& Set(Args&&... args) {
        auto made = std::make_shared<T>(std::forward<Args>(args)...);
        T& service = *made;
        Put(typeid(T), std::move(made));
        return service;
    }

    // The T in its slot, or null when there is none.
    template <class T> T* Find() const {
        const Entry* entry = Lookup(typeid(T));
        return entry ? static_cast<T*>(entry->instance.get()) : nullptr;
    }

    // The T in its slot, a default-made one put there first when the slot is
    // empty: for services whose default is the right start.
    template <class T> T& Get() {
        if (T* found = Find<T>()) {
            return *found;
        }
        return *Share<T>();
    }

    // As Get(), in shared ownership: for a handle that may outlive the
    // engine, which keeps it as a std::weak_ptr and so sees it end.
    template <class T> std::shared_ptr<T> Share() {
        static_assert(std::is_default_constructible_v<T>,
                      "Get() and Share() make the service when it is missing: give T a default "
                      "constructor, or Set() it first and Find() it");
        if (const Entry* entry = Lookup(typeid(T))) {
            return std::static_pointer_cast<T>(entry->instance);
        }
        auto made = std::make_shared<T>();
        Put(typeid(T), made);
        return made;
    }

private:
    struct Entry {
        const std::type_info* info;
        std::shared_ptr<void> instance;
    };

    const Entry* Lookup(const std::type_info& type) const;
    void Put(const std::type_info& type, std::shared_ptr<void> instance);

    // In order of arrival; a handful, so a search is a short walk.
    std::vector<Entry> entries_;
    // Types asked for and found missing since the last arrival.
    mutable std::vector<const std::type_info*> missing_;
};

} // namespace platform
