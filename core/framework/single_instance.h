#pragma once

#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace Core {

// What a second instance of a one-instance manager takes with it when it goes.
enum class Surplus {
    Object,    // its whole object (a manager that owns its object)
    Component, // only itself (an object that carries other things too)
};

// One instance per game: the first lives, and a later one (a scene that places its own copy, a
// template made again) destroys itself, at the end of the frame. `slot` is the class's `instance`.
// Answers whether `self` is the one, which it becomes when the slot is empty.
// NOTE: identity, not presence: asked again by the registered instance (an Init that runs the
// registration once more) it answers true and changes nothing.
template <class T>
bool ClaimSingleInstance(engine::Ref<T>& slot, T& self, Surplus surplus = Surplus::Object)
{
    if (slot && slot.Get() != &self) {
        engine::World& world = engine::World::Current();
        if (surplus == Surplus::Object)
            world.Destroy(self.object());
        else
            world.Destroy(&self);
        return false;
    }
    slot = &self;
    return true;
}

// From the instance's OnDestroyed: the slot empties only when it is the one.
template <class T>
void ReleaseSingleInstance(engine::Ref<T>& slot, const T& self)
{
    if (slot.Get() == &self)
        slot.Reset();
}

} // namespace Core
