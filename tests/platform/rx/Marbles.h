// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/FrameClock.h"
#include "platform/core/Scheduler.h"
#include "platform/rx/Rx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace platform::rx::testing {

// Text for recorded items: strings as they are, numbers in decimal, buffers as
// "[a,b]", pairs as "(a,b)".
inline std::string Show(const std::string& value) {
    return value;
}
inline std::string Show(std::int64_t value) {
    return std::to_string(value);
}
inline std::string Show(int value) {
    return std::to_string(value);
}
template <class T> std::string Show(const std::vector<T>& values) {
    std::string text = "[";
    for (std::size_t i = 0; i < values.size(); ++i) {
        text += (i ? "," : "") + Show(values[i]);
    }
    return text + "]";
}
template <class A, class B> std::string Show(const std::pair<A, B>& pair) {
    return "(" + Show(pair.first) + "," + Show(pair.second) + ")";
}

// Adds `what` to a space-separated record.
inline void Note(std::string& log, const std::string& what) {
    if (!log.empty()) {
        log += ' ';
    }
    log += what;
}

// Virtual time for stream tests: a manual frame clock and its scheduler, and
// hot sources played from marble strings, one frame a character. In a marble,
// a letter or digit is an item (that character as a string), '-' a quiet
// frame, '|' the completion, '#' an error, and "(ab)" several events in one
// frame. Frame 1 is the first character; each frame advances the clock by one
// second, fires the timers, then plays the sources in the order they were made.
class Marbles {
public:
    FrameClock clock;
    Scheduler scheduler{clock};

    // A hot source that plays `marble` and notes each subscription's first and last frame.
    Observable<std::string> Hot(const std::string& marble) {
        auto source = std::make_shared<Source>();
        source->frames = Parse(marble);
        sources_.push_back(source);
        return Observable<std::string>::Create([this, source](Observer<std::string> observer) {
            const std::size_t index = source->subscriptions.size();
            source->subscriptions.push_back({clock.FrameCount(), std::nullopt});
            auto inner =
                std::make_shared<Disposable>(source->subject.Subscribe(std::move(observer)));
            return Disposable([this, source, index, inner] {
                source->subscriptions[index].second = clock.FrameCount();
                inner->Dispose();
            });
        });
    }

    // Subscribes `stream` now and records what it hears: "frame:value", "frame:|", "frame:#".
    template <class T> Disposable Record(const Observable<T>& stream, std::string& log) {
        auto note = [this, &log](const std::string& what) {
            testing::Note(log, std::to_string(clock.FrameCount()) + ":" + what);
        };
        return stream.Subscribe([note](const T& value) { note(Show(value)); },
                                [note](std::exception_ptr) { note("#"); }, [note] { note("|"); });
    }

    // Runs one frame: clock, timers, then the sources' events of this frame.
    void Step() {
        clock.Advance(1.0);
        scheduler.Tick();
        const auto frame = static_cast<std::size_t>(clock.FrameCount());
        for (const auto& source : sources_) {
            if (frame > source->frames.size()) {
                continue;
            }
            for (char event : source->frames[frame - 1]) {
                if (event == '|') {
                    source->subject.OnCompleted();
                } else if (event == '#') {
                    source->subject.OnError(std::make_exception_ptr(std::runtime_error("boom")));
                } else if (event != '-') {
                    source->subject.OnNext(std::string(1, event));
                }
            }
        }
    }

    // Subscribes `stream` at the current frame, runs past the longest marble (or to
    // `frames`), disposing after frame `disposeAt` if given, and returns the record.
    template <class T>
    std::string Run(const Observable<T>& stream,
                    std::optional<std::int64_t> disposeAt = std::nullopt, std::int64_t frames = 0) {
        std::string log;
        Disposable subscription = Record(stream, log);
        const std::int64_t last = frames > 0 ? frames : LongestMarble() + 3;
        while (clock.FrameCount() < last) {
            Step();
            if (disposeAt && clock.FrameCount() == *disposeAt) {
                subscription.Dispose();
            }
        }
        return log;
    }

    // The subscriptions to source `index` as "first-last", "first-" while still on.
    std::string Subscriptions(std::size_t index) const {
        std::string text;
        for (const auto& [from, to] : sources_.at(index)->subscriptions) {
            text += (text.empty() ? "" : ", ") + std::to_string(from) + "-" +
                    (to ? std::to_string(*to) : "");
        }
        return text;
    }

private:
    struct Source {
        std::vector<std::string> frames;
        Subject<std::string> subject;
        std::vector<std::pair<std::int64_t, std::optional<std::int64_t>>> subscriptions;
    };

    static std::vector<std::string> Parse(const std::string& marble) {
        std::vector<std::string> frames;
        for (std::size_t i = 0; i < marble.size(); ++i) {
            if (marble[i] == '(') {
                const std::size_t close = marble.find(')', i);
                frames.push_back(marble.substr(i + 1, close - i - 1));
                i = close;
            } else {
                frames.emplace_back(1, marble[i]);
            }
        }
        return frames;
    }

    std::int64_t LongestMarble() const {
        std::size_t longest = 0;
        for (const auto& source : sources_) {
            longest = std::max(longest, source->frames.size());
        }
        return static_cast<std::int64_t>(longest);
    }

    std::vector<std::shared_ptr<Source>> sources_;
};

// One marble case for an operator on a single hot source: what the subscriber
// hears and when the operator held its subscription to the source.
struct Case {
    std::string marble;
    std::string expected;
    std::string subscriptions;
    std::optional<std::int64_t> disposeAt = std::nullopt;
};

// Plays each case through `build(source, marbles)` and checks both records.
template <class Build> void ExpectCases(const std::vector<Case>& cases, Build build) {
    for (const Case& c : cases) {
        Marbles marbles;
        Observable<std::string> source = marbles.Hot(c.marble);
        EXPECT_EQ(marbles.Run(build(source, marbles), c.disposeAt), c.expected)
            << "marble " << c.marble;
        EXPECT_EQ(marbles.Subscriptions(0), c.subscriptions) << "marble " << c.marble;
        EXPECT_EQ(marbles.scheduler.ActiveCount(), 0u) << "timers left by " << c.marble;
    }
}

} // namespace platform::rx::testing
