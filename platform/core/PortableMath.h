// SPDX-License-Identifier: MIT
#pragma once

namespace platform {

// Sine, cosine and powers of two that give the same float on every build.
// The standard library's std::sin and std::cos come from each platform's
// math library, and those differ in the last bit for some arguments (the
// desktop's glibc and the browser build's musl do, for about one float in a
// thousand): a tween's ease or a turned transform computed with them would
// make the same seed a different game in the browser. These are computed
// from the basic operations alone, which IEEE 754 rounds the same everywhere
// (the simulation core is built without contracting them into fused
// multiply-adds), in double precision, and rounded to float once at the end:
// within one unit in the last place of the exact value, and the same bits on
// every build.
//
// Arguments are radians for Sin and Cos; they are exact for |x| up to 2^20
// radians and lose accuracy (never their determinism) beyond. Exp2 is 0 below
// the float range and infinity above it.
float Sin(float x);
float Cos(float x);
float Exp2(float x);

} // namespace platform
