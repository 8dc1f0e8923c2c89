// SPDX-License-Identifier: MIT
#include "platform/rx/UpdateTicker.h"

namespace platform::rx {

// A single subject carries the frame numbers: whatever Tick pushes in comes out of the stream that
// Frames and EveryUpdate hand out.
void UpdateTicker::Tick(std::int64_t frame) {
    frames_.OnNext(frame);
}

Observable<std::int64_t> UpdateTicker::Frames() const {
    return frames_.AsObservable();
}

std::size_t UpdateTicker::SubscriberCount() const {
    return frames_.ObserverCount();
}

Observable<std::int64_t> EveryUpdate(UpdateTicker& ticker) {
    return ticker.Frames();
}

} // namespace platform::rx
