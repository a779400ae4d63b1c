/*
 * Simulates particles frame by frame: OnFrame ages, moves and removes the live ones, then emits
 * new ones along a cycle clock. The public controls fan out through Targets to each system, whose
 * own flags decide what happens. Continuous emission, bursts and manual Emit calls all end in
 * EmitOne, which enforces the particle limit.
 */
#include "engine/render/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/access.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"

namespace engine {

namespace {
// A looping cycle shorter than this would spin the cycle loop below many times a frame.
constexpr float MIN_DURATION = 0.05f;
// Memory kept ready on Play, so that emitting allocates nothing frame by frame.
constexpr int RESERVE_LIMIT = 10000;
constexpr float GRAVITY = 9.81f;
} // namespace

std::vector<ParticleSystem*> ParticleSystem::Targets(bool withChildren) const
{
    // The cast lets the const IsAlive share this list with the calls that change systems.
    if (!withChildren)
        return {const_cast<ParticleSystem*>(this)};
    return GetComponentsInChildren<ParticleSystem>();
}

void ParticleSystem::Play(bool withChildren)
{
    for (ParticleSystem* ps : Targets(withChildren))
        ps->PlaySelf();
}

void ParticleSystem::PlaySelf()
{
    // OnEnabled has run: enabled on an active object; elsewhere no frame would ever run it.
    if (!ComponentAccess::Life(*this).enabledNotified)
        return;
    // Resuming returns before the reset below, so the cycle time, the owed fraction and the live
    // particles carry on where they stood.
    if (paused) {
        paused = false;
        return;
    }
    if (playing)
        return;
    // Seeding happens once per system, so a replay after Stop continues the random sequence
    // instead of repeating it.
    if (!seeded) {
        rng.seed(static_cast<std::minstd_rand::result_type>(randomSeed != 0 ? randomSeed : GetInstanceID()));
        seeded = true;
    }
    live.reserve(static_cast<size_t>(std::clamp(maxParticles, 0, RESERVE_LIMIT)));
    playing = true;
    emitting = true;
    burstDue = true;
    cycleTime = 0;
    emitDebt = 0;
}

void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior behavior)
{
    for (ParticleSystem* ps : Targets(withChildren))
        ps->StopSelf(behavior);
}

void ParticleSystem::StopSelf(ParticleSystemStopBehavior behavior)
{
    // Particles left alive keep moving, since OnFrame updates them without asking whether the
    // system plays. Clearing the pause matters for that: a paused system skips its whole frame.
    playing = false;
    paused = false;
    emitting = false;
    cycleTime = 0;
    if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear)
        live.clear();
}

void ParticleSystem::Pause(bool withChildren)
{
    for (ParticleSystem* ps : Targets(withChildren))
        if (ps->playing)
            ps->paused = true;
}

void ParticleSystem::Clear(bool withChildren)
{
    for (ParticleSystem* ps : Targets(withChildren))
        ps->live.clear();
}

void ParticleSystem::Emit(int count)
{
    if (!seeded) {
        rng.seed(static_cast<std::minstd_rand::result_type>(randomSeed != 0 ? randomSeed : GetInstanceID()));
        seeded = true;
    }
    // With a limit of 1000 and 990 alive, Emit(50) adds 10. The lower bound of 0 covers a limit
    // reduced below the current count.
    int room = std::max(0, maxParticles - static_cast<int>(live.size()));
    for (int i = 0; i < std::min(count, room); ++i)
        EmitOne();
}

bool ParticleSystem::IsAlive(bool withChildren) const
{
    for (ParticleSystem* ps : Targets(withChildren))
        if (ps->playing || !ps->live.empty())
            return true;
    return false;
}

void ParticleSystem::EmitOne()
{
    if (static_cast<int>(live.size()) >= maxParticles)
        return;
    // The upper bound is a full turn in radians, so every direction in the plane is equally
    // likely.
    std::uniform_real_distribution<float> turn(0.f, 6.2831853f);
    float a = turn(rng);
    Particle p;
    // World space fixes the spawn point at emission, so a moving system leaves its particles
    // behind; in local space they travel with it.
    p.position = simulationSpace == ParticleSystemSimulationSpace::World ? transform().position() : Vector3::Zero();
    p.velocity = Vector3(std::cos(a), std::sin(a), 0) * startSpeed;
    p.lifetime = startLifetime;
    p.size = startSize;
    p.color = startColor;
    live.push_back(p);
}

void ParticleSystem::OnEnabled()
{
    // Starts this system alone; a child system has its own OnEnabled and its own playOnAwake.
    if (playOnAwake)
        PlaySelf();
}

void ParticleSystem::OnDisabled()
{
    // A hidden effect is over: shown again, it starts afresh (when it plays on awake).
    StopSelf(ParticleSystemStopBehavior::StopEmittingAndClear);
}

void ParticleSystem::OnFrame()
{
    if (paused)
        return;
    // A negative speed counts as 0, so time never runs backwards.
    const float dt = Time::deltaTime() * std::max(0.f, simulationSpeed);
    const Vector3 pull{0, -GRAVITY * gravityModifier * dt, 0};
    for (size_t i = 0; i < live.size();) {
        Particle& p = live[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // Order does not matter to the drawing; swapping keeps the removal O(1).
            p = live.back();
            live.pop_back();
            // The index stays put because the particle swapped into this slot has not been updated
            // yet.
            continue;
        }
        p.velocity += pull;
        p.position += p.velocity * dt;
        ++i;
    }
    // Emission follows the update loop, so new particles are first aged and moved on the next
    // frame.
    if (playing && emitting) {
        const float cycle = std::max(duration, MIN_DURATION);
        float step = dt;
        // Bounded: a huge frame time must not spin here; the cycles it would skip are lost.
        for (int guard = 0; emitting && guard < 1000; ++guard) {
            if (burstDue) {
                burstDue = false;
                Emit(burstCount);
            }
            // A frame is split at cycle ends. With a looping cycle of 1, cycleTime 0.9 and step
            // 0.25, the first pass uses 0.1, and the second starts a new cycle with a burst and
            // uses the remaining 0.15.
            const float remaining = std::max(0.f, cycle - cycleTime); // the duration may have shrunk
            const bool reachesEnd = step >= remaining;
            const float used = reachesEnd ? remaining : step;
            cycleTime = reachesEnd ? cycle : cycleTime + used;
            if (emissionEnabled && rateOverTime > 0) {
                // At 10 per second, 0.25 seconds add 2.5: two particles are emitted and 0.5
                // carries over. The debt is paid even when EmitOne is at the limit, so no backlog
                // bursts out later.
                emitDebt += rateOverTime * used;
                while (emitDebt >= 1) {
                    EmitOne();
                    emitDebt -= 1;
                }
            }
            step -= used;
            if (!reachesEnd)
                break;
            if (loop) {
                cycleTime = 0;
                burstDue = true;
                // When the frame ends exactly with the cycle, the next burst waits for the
                // following frame.
                if (step <= 0)
                    break;
            } else {
                emitting = false;
            }
        }
    }
    // A system that does not loop still counts as playing after its last cycle until its final
    // particle dies.
    if (playing && !emitting && live.empty())
        playing = false;
}

} // namespace engine
