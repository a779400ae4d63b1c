#pragma once

// Registers the drawing board and the shop till's component types (board, markers, duster; belt,
// belt surface, scanner, scales, dispensers) by the names the scene files use.
void RegisterBoardComponents();
