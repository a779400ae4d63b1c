#pragma once

#include <span>
#include <vector>

#include "engine/math/vector.h"

namespace engine {

// Splits a polygon outline (either winding) into convex pieces of at most `maxVertices` corners each,
// every piece counter-clockwise, as index lists into `outline`. Repeated and collinear corners are
// dropped first. Ear clipping, then neighbouring pieces are merged while the union stays convex
// (Hertel-Mehlhorn), so a convex outline of up to `maxVertices` corners comes back as one piece.
// Answers false when the outline is not a simple polygon (it crosses itself or has no area); the
// pieces then cover what could be salvaged and may be empty.
bool DecomposeConvex(std::span<const Vector2> outline, int maxVertices, std::vector<std::vector<int>>& pieces);

} // namespace engine
