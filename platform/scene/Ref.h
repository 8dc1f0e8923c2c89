// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

namespace platform {

// A weak reference to a component or object that may be destroyed while the
// reference is held (a singleton slot, a callback of a web request): it reads
// null once its target's object is gone.
template <class T> class Ref {
public:
    Ref() = default;
    Ref(T* target, std::weak_ptr<const bool> alive) : target_(target), alive_(std::move(alive)) {}

    // The target, or null if it was never set or has been destroyed.
    T* Get() const { return alive_.expired() ? nullptr : target_; }
    explicit operator bool() const { return Get() != nullptr; }
    T* operator->() const { return Get(); }

private:
    T* target_ = nullptr;
    std::weak_ptr<const bool> alive_;
};

} // namespace platform
