// SPDX-License-Identifier: MIT
#include "platform/core/Services.h"

namespace platform {

Services::~Services() {
    // One at a time from the newest, each ended outside the list, so that a
    // service that looks up another while it ends finds the older ones.
    while (!entries_.empty()) {
        std::shared_ptr<void> last = std::move(entries_.back().instance);
        entries_.pop_back();
        last.reset();
    }
}

const Services::Entry* Services::Lookup(std::type_index type) const {
    for (const Entry& entry : entries_) {
        if (entry.type == type) {
            return &entry;
        }
    }
    return nullptr;
}

void Services::Put(std::type_index type, std::shared_ptr<void> instance) {
    std::shared_ptr<void> replaced;
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->type == type) {
            replaced = std::move(it->instance);
            entries_.erase(it);
            break;
        }
    }
    // The newcomer is the newest arrival; the one it replaces ends after it
    // is in place, outside the list.
    entries_.push_back({type, std::move(instance)});
    replaced.reset();
}

} // namespace platform
