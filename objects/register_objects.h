#pragma once

// Registers every component type of the interactive objects by the name the scene files use.
void RegisterObjectComponents();
