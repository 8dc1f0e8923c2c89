// SPDX-License-Identifier: MIT
#pragma once

// A manual frame loop for tween tests: each frame is one Update of `dt`,
// numbered from 1, with a log of what ran in which frame.

#include "platform/tween/TweenManager.h"

#include <functional>
#include <string>
#include <vector>

namespace platform::tween::testing {

constexpr float Frame = 1.0f / 60.0f;

struct Frames {
    TweenManager tweens;
    int frame = 0;
    std::vector<std::string> log;

    void Run(int frames, float dt = Frame) {
        for (int i = 0; i < frames; ++i) {
            ++frame;
            tweens.Update(dt);
        }
    }
    // An action that logs "frame:name" when it runs.
    std::function<void()> Note(std::string name) {
        return [this, name] { log.push_back(std::to_string(frame) + ":" + name); };
    }
};

inline std::function<void(float)> Into(float& target) {
    return [&target](float v) { target = v; };
}
inline std::function<float()> From(const float& source) {
    return [&source] { return source; };
}

} // namespace platform::tween::testing
