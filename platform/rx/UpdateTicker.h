// SPDX-License-Identifier: MIT
#pragma once

#include "platform/rx/Observable.h"
#include "platform/rx/Subject.h"

#include <cstddef>
#include <cstdint>

namespace platform::rx {

// The source of the per-frame stream. The Engine owns one and ticks it once a
// frame, after the components' Update, so EveryUpdate subscribers run after
// every component has updated. A subscriber added during a tick first hears
// the next one. Subscriptions may outlive the ticker: they just hear nothing more.
class UpdateTicker {
public:
    // Delivers `frame` to every EveryUpdate subscriber present now.
    void Tick(std::int64_t frame);
    // The stream of frame numbers, one item a Tick.
    Observable<std::int64_t> Frames() const;
    // Number of subscribers listening now.
    std::size_t SubscriberCount() const;

private:
    Subject<std::int64_t> frames_;
};

// The frame number, once a frame after the components' Update.
Observable<std::int64_t> EveryUpdate(UpdateTicker& ticker);

} // namespace platform::rx
