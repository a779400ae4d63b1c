#pragma once

#include <cmath>

#include "engine/math/mathf.h"

// The standard (Penner) easing curves, each called as curve(start, end, t) with t the progress
// from 0 to 1. Plain functions, so a curve can be stored as a function pointer and called per
// frame without any allocation. Outside 0..1 they extrapolate as the formulas do, except Linear,
// which clamps like Mathf::Lerp.
namespace engine::Easing {

using Function = float (*)(float start, float end, float t);

inline float Linear(float start, float end, float t) { return Mathf::Lerp(start, end, t); }

inline float EaseInQuad(float start, float end, float t)
{
    end -= start;
    return end * t * t + start;
}

inline float EaseOutQuad(float start, float end, float t)
{
    end -= start;
    return -end * t * (t - 2) + start;
}

inline float EaseOutCubic(float start, float end, float t)
{
    t -= 1;
    end -= start;
    return end * (t * t * t + 1) + start;
}

inline float EaseInCirc(float start, float end, float t)
{
    end -= start;
    return -end * (std::sqrt(1 - t * t) - 1) + start;
}

inline float EaseOutCirc(float start, float end, float t)
{
    t -= 1;
    end -= start;
    return end * std::sqrt(1 - t * t) + start;
}

inline float EaseOutBounce(float start, float end, float t)
{
    end -= start;
    if (t < 1 / 2.75f)
        return end * (7.5625f * t * t) + start;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return end * (7.5625f * t * t + .75f) + start;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return end * (7.5625f * t * t + .9375f) + start;
    }
    t -= 2.625f / 2.75f;
    return end * (7.5625f * t * t + .984375f) + start;
}

} // namespace engine::Easing
