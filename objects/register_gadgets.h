#pragma once

// Registers the drone and its flight controller, the tap gadgets, the scene switch and the gadgets'
// animator state behaviours, by class name. Called from the one registration list of the
// application, after the core's.
void RegisterGadgetComponents();
