#pragma once

#include <cstdint>
#include <utility>

#include "engine/core/world.h"

namespace engine {

// The engine's own ways into the bookkeeping of components and the world. The object model, the
// routines and the areas that call hooks for the world (input, animation) include this; game code
// never does, so none of it can be called out of turn from a scene object.

struct ComponentAccess {
    static Component::LifeState& Life(Component& c) { return c.life; }
    static const Component::LifeState& Life(const Component& c) { return c.life; }
    static void AttachTo(Component& c, SceneObject* obj) { c.owner = obj; }
    static std::uint8_t FrameHooks(const Component& c) { return c.frameHooks; }
    static void SetFrameHooks(Component& c, std::uint8_t hooks) { c.frameHooks = hooks; }
};

struct WorldAccess {
    static RoutineScheduler& Routines(World& w) { return w.Routines(); }
    static void OnActivated(World& w, SceneObject& root) { w.OnActivated(root); }
    static void OnDeactivated(World& w, SceneObject& root) { w.OnDeactivated(root); }
    static void EnableComponent(World& w, Component& c) { w.EnableComponent(c); }
    static void DisableComponent(World& w, Component& c) { w.DisableComponent(c); }
    static void OnComponentAdded(World& w, Component& c) { w.OnComponentAdded(c); }
    // Runs a hook, logging (not throwing) what escapes it.
    template <class F>
    static void Guard(World& w, Component& c, const char* hook, F&& fn)
    {
        w.Guard(c, hook, std::forward<F>(fn));
    }
};

} // namespace engine
