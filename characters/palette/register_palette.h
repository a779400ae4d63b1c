#pragma once

// Registers every component class of the character palette with the component registry, by class
// name. Called from the one registration list of the application (and by tests).
void RegisterPaletteComponents();
