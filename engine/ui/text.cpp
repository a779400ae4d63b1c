/*
 * Splits a label into styled runs on demand and measures or places the resulting block. Every
 * query goes through the cache, so the parser runs again only when a field it depends on differs.
 * Line spacing is not part of the key because it affects measuring, not parsing.
 */
#include "engine/ui/text.h"

#include <algorithm>

#include "engine/ui/rect_transform.h"

namespace engine {

const Text::Cache& Text::parsed() const
{
    // The fields are public and set straight by game code, so the key is the fields themselves.
    if (!cache.valid || cache.text != text || cache.fontSize != fontSize || cache.color != color ||
        cache.richText != richText || cache.bold != bold) {
        cache.text = text;
        cache.fontSize = fontSize;
        cache.color = color;
        cache.richText = richText;
        cache.bold = bold;
        // A negative size is parsed as 0, while the key keeps the raw field so that the comparison
        // still matches.
        TextStyle style{static_cast<float>(std::max(fontSize, 0)), color, bold};
        ParseRichText(text, style, richText, cache.runs);
        cache.valid = true;
    }
    return cache;
}

const std::vector<TextRun>& Text::runs() const { return parsed().runs; }

float Text::preferredWidth() const { return MeasureTextRuns(runs(), lineSpacing).x; }

float Text::preferredHeight() const { return MeasureTextRuns(runs(), lineSpacing).y; }

Bounds Text::textBounds() const
{
    Vector2 size = MeasureTextRuns(runs(), lineSpacing);
    const auto* rt = rectTransform();
    Rect r = rt ? rt->rect() : Rect(-50, -50, 100, 100);
    Vector2 a = AnchorFractions(alignment);
    // The free space is shared out by the anchor fraction: a block 40 wide in a rectangle from -50
    // to 50 at fraction 0.5 starts at -50 + 60 * 0.5 = -20.
    float left = r.x + (r.width - size.x) * a.x;
    float top = r.yMax() - (r.height - size.y) * a.y;
    return Bounds({left + size.x * 0.5f, top - size.y * 0.5f, 0}, {size.x, size.y, 0});
}

} // namespace engine
