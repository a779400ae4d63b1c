#pragma once

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/ui/ui_types.h"

namespace engine {

class RectTransform;

// Padding in canvas units.
struct RectOffset {
    int left = 0, right = 0, top = 0, bottom = 0;

    int horizontal() const { return left + right; }
    int vertical() const { return top + bottom; }
    bool operator==(const RectOffset&) const = default;
};

// Lays its active children (those with a RectTransform) out in a row, left to right in hierarchy
// order, inside its own rectangle less `padding`, `spacing` apart. Each child is anchored at the
// row's top left corner and given its place and size, so whatever a child's anchors said is
// replaced.
//
// Sizes: with `childControlWidth` a child is as wide as it prefers (a Text's preferred width, an
// Image's sprite width, else 0), else it keeps its width; the same for heights. Spare width, with
// `childForceExpandWidth`, is shared equally between the children (they widen when their width
// is controlled, else each is centred by the alignment in its share); without it the row as a
// whole is placed by `childAlignment`. Across the row each child is placed by `childAlignment`,
// or fills the height when the height is controlled and forced to expand.
//
// Done when enabled and late in every frame; Layout() does it at once.
class HorizontalLayoutGroup : public Component {
public:
    RectOffset padding;
    float spacing = 0;
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    bool childControlWidth = false;
    bool childControlHeight = false;
    bool childForceExpandWidth = true;
    bool childForceExpandHeight = true;

    void Layout();

    void OnCreated() override;
    void OnEnabled() override;
    void OnLateFrame() override;

    template <class T>
    static void Describe(Fields<T>& f)
    {
        f.Field("padding", &HorizontalLayoutGroup::padding)
            .Field("spacing", &HorizontalLayoutGroup::spacing)
            .Field("childAlignment", &HorizontalLayoutGroup::childAlignment)
            .Field("childControlWidth", &HorizontalLayoutGroup::childControlWidth)
            .Field("childControlHeight", &HorizontalLayoutGroup::childControlHeight)
            .Field("childForceExpandWidth", &HorizontalLayoutGroup::childForceExpandWidth)
            .Field("childForceExpandHeight", &HorizontalLayoutGroup::childForceExpandHeight);
    }
};

// [left, right, top, bottom] or {"left": .., "right": .., "top": .., "bottom": ..}.
template <>
struct FieldTraits<RectOffset> {
    static bool Read(const JsonNode& j, RectOffset& v, const FieldContext&);
    static JsonNode Write(const RectOffset& v)
    {
        return JsonNode::Object().Set("left", v.left).Set("right", v.right).Set("top", v.top).Set("bottom", v.bottom);
    }
    static void Copy(RectOffset& d, const RectOffset& s, const FieldContext&) { d = s; }
};

} // namespace engine
