#pragma once

// The scene loader and the navigator. Part of the core's list (RegisterCoreComponents).
void RegisterNavigationComponents();
