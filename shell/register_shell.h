#pragma once

// Registers the shell's component types: splash, home screen, island and scene selection.
void RegisterShellComponents();
