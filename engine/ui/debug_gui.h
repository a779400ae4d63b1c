#pragma once

#include <string>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/rect.h"

namespace engine {

// One immediate-mode label: drawn by the front-end in the frame it was asked for, over everything
// (after every canvas), its text's top left at the rectangle's top left, no clipping.
struct DebugLabel {
    Rect screen;          // pixels, origin bottom left as every screen point of the engine
    std::string text;     // plain text; "\n" breaks lines
    int fontSize = 14;    // pixels
    Color color = Color::White();
};

// Labels asked for from any OnFrame / OnLateFrame (or a routine) are collected for this frame
// only: the list is cleared at the start of every frame. A rectangle given from the top left of
// the screen, as (x, y, w, h), is Rect(x, Screen::height() - y - h, w, h) here.
class DebugGui {
public:
    static void Label(Rect screen, std::string text);
    static void Label(Rect screen, std::string text, int fontSize, Color color);

    // This frame's labels, in the order asked (later ones on top).
    static const std::vector<DebugLabel>& Labels();
    // The frame start does it; tests may too.
    static void Clear();
};

} // namespace engine
