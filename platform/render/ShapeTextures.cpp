// SPDX-License-Identifier: MIT
#include "platform/render/ShapeTextures.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Coverage of the shape at a point of the unit square [0, 1]², y down.
// Distances are compared squared: a copy is made of many samples a texel,
// on the frame's own thread the first time it is drawn from.
float Inside(Shape shape, float x, float y) {
    auto within = [](float dx, float dy, float r) { return dx * dx + dy * dy <= r * r; };
    // Whether the point lies within `r` of the segment from (ax, ay) to (bx, by).
    auto nearSegment = [&](float ax, float ay, float bx, float by, float r) {
        const float vx = bx - ax;
        const float vy = by - ay;
        const float t =
            std::clamp(((x - ax) * vx + (y - ay) * vy) / (vx * vx + vy * vy), 0.0f, 1.0f);
        return within(x - (ax + t * vx), y - (ay + t * vy), r);
    };
    switch (shape) {
    case Shape::Square:
        return 1.0f;
    case Shape::Rounded: {
        const float r = kRoundedCorner;
        const float cx = std::clamp(x, r, 1.0f - r);
        const float cy = std::clamp(y, r, 1.0f - r);
        return within(x - cx, y - cy, r) ? 1.0f : 0.0f;
    }
    case Shape::Circle:
        return within(x - 0.5f, y - 0.5f, 0.5f) ? 1.0f : 0.0f;
    case Shape::Ring: {
        return within(x - 0.5f, y - 0.5f, 0.5f) && !within(x - 0.5f, y - 0.5f, 0.40f) ? 1.0f : 0.0f;
    }
    case Shape::Arrow: {
        // Pointing right (+x): a shaft and a triangular head.
        const float u = x;
        const float v = y - 0.5f;
        if (u >= 0.08f && u <= 0.55f && std::abs(v) <= 0.12f) {
            return 1.0f;
        }
        if (u >= 0.5f && u <= 0.95f) {
            const float half = 0.40f * (0.95f - u) / 0.45f;
            return std::abs(v) <= half ? 1.0f : 0.0f;
        }
        return 0.0f;
    }
    case Shape::Check:
        return nearSegment(0.16f, 0.52f, 0.40f, 0.76f, 0.09f) ||
                       nearSegment(0.40f, 0.76f, 0.86f, 0.26f, 0.09f)
                   ? 1.0f
                   : 0.0f;
    case Shape::Cross:
        return nearSegment(0.2f, 0.2f, 0.8f, 0.8f, 0.09f) ||
                       nearSegment(0.8f, 0.2f, 0.2f, 0.8f, 0.09f)
                   ? 1.0f
                   : 0.0f;
    case Shape::Diamond:
        return std::abs(x - 0.5f) + std::abs(y - 0.5f) <= 0.5f ? 1.0f : 0.0f;
    }
    return 0.0f;
}

} // namespace

std::vector<std::uint8_t> MakeShapeCoverage(Shape shape, int size) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(size) * static_cast<std::size_t>(size),
                                  255);
    if (shape == Shape::Square) {
        return out;
    }
    // Large copies have edges of many pixels already: fewer samples do.
    const int samples = size > 128 ? 2 : 4;
    const float step = 1.0f / static_cast<float>(size);
    const float share = 255.0f / static_cast<float>(samples * samples);
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            float cover = 0.0f;
            for (int sy = 0; sy < samples; ++sy) {
                for (int sx = 0; sx < samples; ++sx) {
                    const float x = (static_cast<float>(px) + (static_cast<float>(sx) + 0.5f) /
                                                                  static_cast<float>(samples)) *
                                    step;
                    const float y = (static_cast<float>(py) + (static_cast<float>(sy) + 0.5f) /
                                                                  static_cast<float>(samples)) *
                                    step;
                    cover += Inside(shape, x, y);
                }
            }
            out[static_cast<std::size_t>(py) * static_cast<std::size_t>(size) +
                static_cast<std::size_t>(px)] =
                static_cast<std::uint8_t>(std::lround(cover * share));
        }
    }
    return out;
}

} // namespace platform
