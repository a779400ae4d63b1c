#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/vector.h"

namespace engine {

// A stretch of text drawn in one style, or a line break. Sizes are in canvas units.
struct TextRun {
    std::string text; // UTF-8 without tags; empty for a break
    float fontSize = 14;
    Color color = Color::White();
    bool bold = false;
    bool lineBreak = false; // the runs after it start a new line; its size is the size at the break

    bool operator==(const TextRun&) const = default;
};

struct TextStyle {
    float fontSize = 14;
    Color color = Color::White();
    bool bold = false;
};

// Headless text metrics: no font is loaded, so every glyph is GLYPH_WIDTH x font size wide and a
// line is LINE_HEIGHT x its largest font size high (times the line spacing). Front-ends with real
// fonts measure for themselves; layout and tests use these.
inline constexpr float GLYPH_WIDTH = 0.55f;
inline constexpr float LINE_HEIGHT = 1.2f;

// Splits text into runs. With `richText` these tags are read (names in any case):
//   <b> </b>                 bold on and off (nesting counts)
//   <br>                     a line break (so is "\n"; "\r" is dropped)
//   <size=N%> <size=N>       a share of the base size, or a size in canvas units; </size> goes back
//   <color=#RRGGBB(AA)>      a colour, or a name: <color=blue>; </color> goes back
// A tag that is not one of these (or has a value that cannot be read) is shown as text; a closing
// tag with nothing open, and tags left open at the end, are tolerated and show nothing. Neighbour
// runs of one style are merged.
void ParseRichText(std::string_view text, const TextStyle& base, bool richText, std::vector<TextRun>& out);
std::vector<TextRun> ParseRichText(std::string_view text, const TextStyle& base, bool richText = true);

// The block the runs fill with the headless metrics: the widest line, and the sum of line heights.
// Empty text measures (0, 0).
Vector2 MeasureTextRuns(const std::vector<TextRun>& runs, float lineSpacing = 1);
// Characters (UTF-8 code points) in a string.
int CountGlyphs(std::string_view text);

// The usual web colour names (red, green, blue, black, white, yellow, cyan, magenta, grey, orange,
// purple, brown, lightblue, ...) and "clear", in any case; false for any other name.
bool ParseColorName(std::string_view name, Color& out);

} // namespace engine
