#pragma once

// The scene loader, the navigator and the next and previous scene objects.
void RegisterNavigationComponents();
