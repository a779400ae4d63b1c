#pragma once

#include "engine/math/vector.h"

namespace engine {

// Where text sits in its rectangle, and where a layout packs its children. Stored as its integer
// in files (0 upper left ... 8 lower right, row by row).
enum class TextAnchor {
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8,
};

// The anchor as fractions of the free space: x from the left, y from the top (0, 0.5 or 1).
// An out-of-range value (a damaged file) reads as upper left.
inline Vector2 AnchorFractions(TextAnchor a)
{
    int v = static_cast<int>(a);
    if (v < 0 || v > 8)
        v = 0;
    return {static_cast<float>(v % 3) * 0.5f, static_cast<float>(v / 3) * 0.5f};
}

} // namespace engine
