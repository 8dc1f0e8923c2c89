#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace platform {

// A move-only handle on something that can be stopped: a subscription, a
// timer, a routine. Disposing runs the release action once; later disposals do
// nothing. The handle disposes when it is destroyed, so keep it, or hand it to
// an owner's lifetime with AddTo.
class [[nodiscard]] Disposable {
public:
    Disposable() = default;
    explicit Disposable(std::function<void()> release) : release_(std::move(release)) {}
    Disposable(Disposable&& other) noexcept : release_(std::exchange(other.release_, nullptr)) {}
    Disposable& operator=(Disposable&& other) noexcept {
        if (this != &other) {
            Dispose();
            release_ = std::exchange(other.release_, nullptr);
        }
        return *this;
    }
    Disposable(const Disposable&) = delete;
    Disposable& operator=(const Disposable&) = delete;
    ~Disposable() { Dispose(); }

    // Runs the release action if it has not run yet.
    void Dispose() {
        if (auto release = std::exchange(release_, nullptr)) {
            release();
        }
    }
    // True once disposed, or for an empty handle.
    bool IsDisposed() const { return !release_; }

    // Hands the handle to `owner`'s lifetime (any type with Lifetime() returning
    // a CompositeDisposable&): it is disposed when the owner ends.
    template <class Owner> void AddTo(Owner& owner) { owner.Lifetime().Add(std::move(*this)); }

private:
    std::function<void()> release_;
};

// A set of disposables ended together. Adding to a disposed set disposes the
// newcomer at once, so nothing outlives its owner.
class CompositeDisposable {
public:
    CompositeDisposable() = default;
    CompositeDisposable(const CompositeDisposable&) = delete;
    CompositeDisposable& operator=(const CompositeDisposable&) = delete;
    ~CompositeDisposable() { Dispose(); }

    void Add(Disposable d) {
        if (disposed_) {
            d.Dispose();
            return;
        }
        items_.push_back(std::move(d));
    }

    // Disposes every member, newest first; members added meanwhile are disposed too.
    void Dispose() {
        disposed_ = true;
        while (!items_.empty()) {
            auto items = std::move(items_);
            items_.clear();
            for (auto it = items.rbegin(); it != items.rend(); ++it) {
                it->Dispose();
            }
        }
    }
    bool IsDisposed() const { return disposed_; }
    std::size_t Size() const { return items_.size(); }

private:
    std::vector<Disposable> items_;
    bool disposed_ = false;
};

} // namespace platform
