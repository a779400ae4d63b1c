#pragma once

// The one registration list of every component type: the engine's, then each game area's in layer
// order, then the demo's. Call once at start-up (tests of the whole game too).
void RegisterAllComponents();
