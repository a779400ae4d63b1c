#pragma once

namespace engine {

// Registers every component type of the engine's own areas (physics, render, animation, audio, ui)
// with the component registry, by class name. The game's areas have lists of their own; app/ calls
// this one first, then theirs.
void RegisterEngineComponents();

} // namespace engine
