/*
 * Stateless scalar helpers that build on each other: Clamp01 bounds Lerp and InverseLerp, and
 * PingPong folds its input with Repeat.
 */
#pragma once

#include <algorithm>
#include <cmath>

namespace engine::Mathf {

inline constexpr float PI = 3.14159265358979f;
inline constexpr float Deg2Rad = PI / 180.f;
inline constexpr float Rad2Deg = 180.f / PI;
// The smallest normal float, not the rounding step at 1: 1 + Epsilon is still 1.
inline constexpr float Epsilon = 1.17549435e-38f;

inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Clamp01(float v) { return Clamp(v, 0.f, 1.f); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// Equal ends give 0 instead of dividing by zero; a may exceed b, so (10, 0, 2.5) gives 0.75.
inline float InverseLerp(float a, float b, float v) { return a == b ? 0.f : Clamp01((v - a) / (b - a)); }
inline float MoveTowards(float current, float target, float maxDelta)
{
    if (std::fabs(target - current) <= maxDelta)
        return target;
    return current + (target > current ? maxDelta : -maxDelta);
}
// Wraps t into [0, length).
inline float Repeat(float t, float length) { return Clamp(t - std::floor(t / length) * length, 0.f, length); }
inline float PingPong(float t, float length)
{
    t = Repeat(t, length * 2.f);
    // With length 3, t = 4 comes back as 3 - |4 - 3| = 2.
    return length - std::fabs(t - length);
}
// Equal within a small relative tolerance, as float positions compare in the game.
inline bool Approximately(float a, float b)
{
    // The Epsilon term lets 0 equal 0, which the strict < would otherwise refuse.
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), Epsilon * 8.f);
}
inline float Sign(float v) { return v >= 0.f ? 1.f : -1.f; }
// Halves go to the even neighbour in the default rounding mode: 2.5 gives 2, 3.5 gives 4.
inline int RoundToInt(float v) { return static_cast<int>(std::nearbyint(v)); }
inline int FloorToInt(float v) { return static_cast<int>(std::floor(v)); }
inline int CeilToInt(float v) { return static_cast<int>(std::ceil(v)); }

} // namespace engine::Mathf
