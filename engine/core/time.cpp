/*
 * Answers static time, random number and screen size queries from state shared by the whole
 * program. Time reads through a pointer to whichever state is bound, while the generator and the
 * screen size live here.
 */
#include <chrono>

#include "engine/core/time.h"

namespace engine {

namespace {
TimeState fallback;
// Never null, so the getters need no check even when no world is bound.
TimeState* bound = &fallback;
std::mt19937 generator{12345u};
int screenWidth = 1920;
int screenHeight = 1080;

double Now()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
} // namespace

void Time::Bind(TimeState* state)
{
    bound = state ? state : &fallback;
    // Zero marks a clock not yet started; binding the same state again keeps its start.
    if (bound->realStart == 0)
        bound->realStart = Now();
}
float Time::deltaTime() { return bound->deltaTime; }
float Time::time() { return bound->time; }
int Time::frameCount() { return bound->frameCount; }
float Time::realtimeSinceStartup() { return static_cast<float>(Now() - bound->realStart); }
int Time::targetFrameRate() { return bound->targetFrameRate; }
void Time::SetTargetFrameRate(int fps) { bound->targetFrameRate = fps; }

void Random::Seed(std::uint32_t seed) { generator.seed(seed); }
std::mt19937& Random::Engine() { return generator; }

int Random::Range(int minInclusive, int maxExclusive)
{
    if (maxExclusive <= minInclusive)
        return minInclusive;
    // The distribution includes both ends, hence the - 1: Range(0, 3) draws 0, 1 or 2.
    return std::uniform_int_distribution<int>(minInclusive, maxExclusive - 1)(generator);
}

float Random::Range(float minInclusive, float maxInclusive)
{
    if (maxInclusive <= minInclusive)
        return minInclusive;
    // Both ends reachable: draw on a closed grid of 2^24 steps.
    auto k = std::uniform_int_distribution<std::uint32_t>(0, 1u << 24)(generator);
    // A float holds every integer up to 2^24 exactly, so k = 2^24 gives a factor of exactly 1.
    return minInclusive + (maxInclusive - minInclusive) * (static_cast<float>(k) / static_cast<float>(1u << 24));
}

float Random::value() { return Range(0.f, 1.f); }

int Screen::width() { return screenWidth; }
int Screen::height() { return screenHeight; }
void Screen::SetSize(int w, int h)
{
    screenWidth = w > 0 ? w : 1;
    screenHeight = h > 0 ? h : 1;
}

} // namespace engine
