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

const Services::Entry* Services::Lookup(const std::type_info& type) const {
    // The type's own type_info first, as a pointer; a name compared only
    // when a type came with another (from another shared object).
    for (const Entry& entry : entries_) {
        if (entry.info == &type) {
            return &entry;
        }
    }
    for (const std::type_info* missing : missing_) {
        if (missing == &type) {
            return nullptr;
        }
    }
    for (const Entry& entry : entries_) {
        if (*entry.info == type) {
            return &entry;
        }
    }
    // Asked for each frame while missing (a service the game has not put
    // there): from now on known missing by the pointer alone.
    missing_.push_back(&type);
    return nullptr;
}

void Services::Put(const std::type_info& type, std::shared_ptr<void> instance) {
    std::shared_ptr<void> replaced;
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (*it->info == type) {
            replaced = std::move(it->instance);
            entries_.erase(it);
            break;
        }
    }
    missing_.clear();
    // The newcomer is the newest arrival; the one it replaces ends after it
    // is in place, outside the list.
    entries_.push_back({&type, std::move(instance)});
    replaced.reset();
}

} // namespace platform
