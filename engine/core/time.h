#pragma once

#include <cstdint>
#include <random>

namespace engine {

// Frame time, as the game reads it. Times are float, as the game's frame-counted moves expect.
struct TimeState {
    float deltaTime = 0;
    float time = 0;           // since the start, in frame time
    int frameCount = 0;
    double realStart = 0;
    int targetFrameRate = -1;
    float timeScale = 1;
};

class Time {
public:
    static float deltaTime();
    static float time();
    static int frameCount();
    static float realtimeSinceStartup();
    static float unscaledDeltaTime() { return deltaTime(); }
    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);
    static void Bind(TimeState* state); // the world binds its own
};

// One seedable generator for everything. Integer ranges exclude the maximum; float ranges include it.
class Random {
public:
    static void Seed(std::uint32_t seed);
    static int Range(int minInclusive, int maxExclusive);
    static float Range(float minInclusive, float maxInclusive);
    static float value(); // [0, 1]
    static std::mt19937& Engine();
};

// The size of the screen (or window) in pixels.
class Screen {
public:
    static int width();
    static int height();
    static void SetSize(int w, int h);
};

} // namespace engine
