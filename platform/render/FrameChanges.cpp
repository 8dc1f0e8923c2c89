// SPDX-License-Identifier: MIT
#include "platform/render/FrameChanges.h"

#include "platform/render/DrawList.h"

#include <algorithm>

namespace platform {

std::size_t FrameChanges::Ahead(const std::vector<Place>& places, std::uint64_t key,
                                std::size_t from) {
    const auto it = std::lower_bound(places.begin(), places.end(),
                                     Place{key, static_cast<std::uint32_t>(from)});
    return it != places.end() && it->key == key ? it->at : kNowhere;
}

void FrameChanges::Compare(const DrawList& list, DamageGrid& changed) {
    next_.clear();
    for (const DrawList::Command& c : list.Commands()) {
        next_.push_back({c.key, c.bounds});
    }
    const bool same = known_ && width_ == list.Width() && height_ == list.Height() &&
                      background_ == list.Background();
    known_ = true;
    width_ = list.Width();
    height_ = list.Height();
    background_ = list.Background();
    if (!same) {
        changed.AddAll();
        last_.swap(next_);
        return;
    }
    // The common start and end, matched one to one.
    const std::size_t n = last_.size();
    const std::size_t m = next_.size();
    std::size_t begin = 0;
    while (begin < n && begin < m && last_[begin].key == next_[begin].key) {
        ++begin;
    }
    std::size_t endLast = n;
    std::size_t endNext = m;
    while (endLast > begin && endNext > begin && last_[endLast - 1].key == next_[endNext - 1].key) {
        --endLast;
        --endNext;
    }
    if (begin < endLast || begin < endNext) {
        // In between, walk both in order: a command matches the next one of
        // the other frame with its key; one whose key does not come again in
        // the other frame is a change. When both come again further on, the
        // two changed places: the one whose match lies farther is let go.
        lastPlaces_.clear();
        nextPlaces_.clear();
        for (std::size_t i = begin; i < endLast; ++i) {
            lastPlaces_.push_back({last_[i].key, static_cast<std::uint32_t>(i)});
        }
        for (std::size_t j = begin; j < endNext; ++j) {
            nextPlaces_.push_back({next_[j].key, static_cast<std::uint32_t>(j)});
        }
        std::sort(lastPlaces_.begin(), lastPlaces_.end());
        std::sort(nextPlaces_.begin(), nextPlaces_.end());
        std::size_t i = begin;
        std::size_t j = begin;
        while (i < endLast && j < endNext) {
            if (last_[i].key == next_[j].key) {
                ++i;
                ++j;
                continue;
            }
            const std::size_t p = Ahead(lastPlaces_, next_[j].key, i);
            const std::size_t q = Ahead(nextPlaces_, last_[i].key, j);
            if (p == kNowhere || (q != kNowhere && p - i > q - j)) {
                changed.Add(next_[j++].bounds);
            } else {
                changed.Add(last_[i++].bounds);
            }
        }
        for (; i < endLast; ++i) {
            changed.Add(last_[i].bounds);
        }
        for (; j < endNext; ++j) {
            changed.Add(next_[j].bounds);
        }
    }
    last_.swap(next_);
}

} // namespace platform
