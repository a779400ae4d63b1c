#pragma once

// Registers every component class of the game's core (core/framework and core/scene, the storage and
// navigation lists among them) with the component registry, by class name. Called from the one
// registration list of the application, after the engine's.
void RegisterCoreComponents();
