#pragma once

#include <string>
#include <vector>

#include "engine/core/fields.h"
#include "engine/math/rect.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rich_text.h"
#include "engine/ui/ui_types.h"

namespace engine {

// A text label. The front-end draws `runs()` (rich text already split, sizes in canvas units: times
// the draw item's pixelsPerUnit for pixels) inside the element's screen rectangle, lines from the
// top, each line placed by `alignment`; run colours are times the draw item's tint. No wrapping:
// lines break only at <br> and "\n".
class Text : public Graphic {
public:
    std::string text;
    int fontSize = 14;                        // canvas units
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool richText = true;
    bool bold = false;
    float lineSpacing = 1;

    // Parsed again only after the text or its style changed.
    const std::vector<TextRun>& runs() const;
    // The headless metrics of rich_text.h, in canvas units.
    float preferredWidth() const;
    float preferredHeight() const;
    // The text block placed in the element's rectangle by `alignment`, in the element's local
    // space (origin at the pivot, canvas units); z is 0.
    Bounds textBounds() const;

    template <class T>
    static void Describe(Fields<T>& f)
    {
        Graphic::Describe(f);
        f.Field("text", &Text::text)
            .Field("fontSize", &Text::fontSize)
            .Field("alignment", &Text::alignment)
            .Field("richText", &Text::richText)
            .Field("bold", &Text::bold)
            .Field("lineSpacing", &Text::lineSpacing);
    }

private:
    struct Cache {
        bool valid = false;
        std::string text;
        int fontSize = 0;
        Color color;
        bool richText = false;
        bool bold = false;
        std::vector<TextRun> runs;
    };
    const Cache& parsed() const;

    mutable Cache cache;
};

} // namespace engine
