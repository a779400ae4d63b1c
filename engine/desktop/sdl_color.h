#pragma once

#include <SDL.h>

#include "engine/math/color.h"

namespace engine {

inline SDL_Color ToSdl(Color c)
{
    Color32 b = Color32::From(c);
    return {b.r, b.g, b.b, b.a};
}

// Component-wise tint, as a renderer's colour tints its sprite.
inline Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

} // namespace engine
