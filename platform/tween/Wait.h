// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Routine.h"
#include "platform/tween/Sequence.h"
#include "platform/tween/Tween.h"

namespace platform::tween {

// Suspends a routine until `tween` has ended: completed, or killed, since a
// killed tween never completes and a routine waiting on it must not hang.
// Check IsComplete() after the wait to tell the two apart. Like every
// WaitUntil, it resumes at the earliest in the next RoutineRunner::Step.
platform::WaitUntil WaitForCompletion(Tween tween);

// Suspends a routine until `sequence` has completed or been killed.
platform::WaitUntil WaitForCompletion(Sequence sequence);

} // namespace platform::tween
