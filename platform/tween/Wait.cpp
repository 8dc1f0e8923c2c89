// SPDX-License-Identifier: MIT
#include "platform/tween/Wait.h"

#include <utility>

namespace platform::tween {

// Turns a tween or sequence handle into a routine wait whose condition owns the moved handle and
// asks IsActive() when evaluated.
platform::WaitUntil WaitForCompletion(Tween tween) {
    return platform::WaitUntil{[tween = std::move(tween)] { return !tween.IsActive(); }};
}

platform::WaitUntil WaitForCompletion(Sequence sequence) {
    return platform::WaitUntil{[sequence = std::move(sequence)] { return !sequence.IsActive(); }};
}

} // namespace platform::tween
