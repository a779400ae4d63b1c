#pragma once

// Registers every component class of the scene core with the component registry, by class name.
void RegisterCoreComponents();
