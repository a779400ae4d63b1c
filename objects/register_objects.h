#pragma once

// Registers every component type of the interactive objects (and the gadgets' animator state
// behaviours) by the name the scene files use. Called from the one registration list of the
// application, after the core's.
void RegisterObjectComponents();
