#pragma once

#include <random>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/math/color.h"
#include "engine/math/vector.h"

namespace engine {

enum class ParticleSystemStopBehavior { StopEmittingAndClear = 0, StopEmitting = 1 };
enum class ParticleSystemSimulationSpace { Local = 0, World = 1 };

// One live particle. Positions are local to the system's transform in Local space, world
// positions in World space.
struct Particle {
    Vector3 position;
    Vector3 velocity;
    float age = 0;      // seconds since it was emitted
    float lifetime = 1; // it dies when age reaches this
    float size = 1;
    Color color = Color::White();
};

// Emits particles from its transform for `duration` seconds of frame time (again and again when
// it loops); each particle lives `startLifetime` seconds. The simulation runs in the frame loop,
// headless too; the front-end only draws `particles()`.
//
// A played system stays `isPlaying` until emission has ended and its last particle has died;
// Stop ends emission at once and (by default) lets the particles out live their lifetimes.
// The calls that take `withChildren` act on every system of the object and its active
// descendants, so an effect made of a template with child systems starts and ends as one.
class ParticleSystem : public Component {
public:
    float duration = 5;
    bool loop = true;
    float startLifetime = 5; // read when a particle is emitted: a change affects later ones
    float startSpeed = 5;    // units per second, in a random direction in the x-y plane
    float startSize = 1;
    Color startColor = Color::White();
    float gravityModifier = 0; // times 9.81 units per second squared, downwards
    int maxParticles = 1000;
    bool playOnAwake = true; // plays whenever the object becomes active
    float simulationSpeed = 1;
    ParticleSystemSimulationSpace simulationSpace = ParticleSystemSimulationSpace::Local;
    bool emissionEnabled = true;
    float rateOverTime = 10; // particles per second while emitting
    int burstCount = 0;      // particles at the start of every cycle
    int randomSeed = 0;      // 0: one of the system's own (its instance id)

    // Starts (or resumes from a pause). Nothing on a system that already plays, or on an
    // inactive object or a disabled component.
    void Play(bool withChildren = true);
    void Stop(bool withChildren = true, ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
    void Pause(bool withChildren = true);
    // Removes every live particle; playing goes on.
    void Clear(bool withChildren = true);
    // Emits now, whether playing or not (the particles then live out their lifetimes).
    void Emit(int count);

    bool isPlaying() const { return playing && !paused; }
    bool isPaused() const { return paused; }
    bool isEmitting() const { return playing && !paused && emitting; }
    // Not playing and no particle left.
    bool isStopped() const { return !playing && !paused && live.empty(); }
    // Playing, or particles still alive (in the children too with withChildren).
    bool IsAlive(bool withChildren = true) const;
    int particleCount() const { return static_cast<int>(live.size()); }
    // Seconds into the current cycle.
    float time() const { return cycleTime; }
    const std::vector<Particle>& particles() const { return live; }

    void OnEnabled() override;
    void OnDisabled() override;
    void OnFrame() override;

    template <class T>
    static void Describe(Fields<T>& f)
    {
        f.Field("duration", &ParticleSystem::duration)
            .Field("loop", &ParticleSystem::loop)
            .Field("startLifetime", &ParticleSystem::startLifetime)
            .Field("startSpeed", &ParticleSystem::startSpeed)
            .Field("startSize", &ParticleSystem::startSize)
            .Field("startColor", &ParticleSystem::startColor)
            .Field("gravityModifier", &ParticleSystem::gravityModifier)
            .Field("maxParticles", &ParticleSystem::maxParticles)
            .Field("playOnAwake", &ParticleSystem::playOnAwake)
            .Field("simulationSpeed", &ParticleSystem::simulationSpeed)
            .Field("simulationSpace", &ParticleSystem::simulationSpace)
            .Field("emissionEnabled", &ParticleSystem::emissionEnabled)
            .Field("rateOverTime", &ParticleSystem::rateOverTime)
            .Field("burstCount", &ParticleSystem::burstCount)
            .Field("randomSeed", &ParticleSystem::randomSeed);
    }

private:
    std::vector<ParticleSystem*> Targets(bool withChildren) const;
    void PlaySelf();
    void StopSelf(ParticleSystemStopBehavior behavior);
    void EmitOne();

    bool playing = false;
    bool paused = false;
    bool emitting = false;
    bool burstDue = false;
    bool seeded = false;
    float cycleTime = 0;
    float emitDebt = 0; // fractional particles owed by rateOverTime
    std::vector<Particle> live;
    std::minstd_rand rng;
};

} // namespace engine
