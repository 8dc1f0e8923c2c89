// SPDX-License-Identifier: MIT
#include "platform/core/EndSignal.h"

#include "platform/core/Disposable.h"

#include <utility>

namespace platform {

// Sets `ended_` before calling Drop, so a release action that notifies again returns at once.
void EndSignal::Notify() {
    if (ended_) {
        return;
    }
    ended_ = true;
    if (CompositeDisposable* owner = std::exchange(owner_, nullptr)) {
        owner->Drop(slot_, *this);
    }
}

} // namespace platform
