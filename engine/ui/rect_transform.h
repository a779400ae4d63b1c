#pragma once

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/math/rect.h"
#include "engine/math/vector.h"

namespace engine {

class Canvas;

enum class RectAxis { Horizontal = 0, Vertical = 1 };

// The rectangle of a UI element, beside its Transform. Units are canvas units: screen pixels over
// the canvas's scale factor on a screen-space canvas; on a world-space canvas whatever its object's
// scale makes them (a scale of 0.01 gives 100 canvas units per world unit).
//
// The rectangle is placed in the parent's rectangle (the nearest ancestor with a RectTransform, or
// the canvas): `anchorMin`/`anchorMax` are fractions of the parent's rectangle (equal anchors pin a
// point, different ones stretch), `sizeDelta` is the size beyond the anchors' span, `pivot` the
// fraction of the own rectangle that sits at the anchor reference point plus `anchoredPosition`.
//
// The Transform agrees with it: its local x, y is the pivot's place in the parent's space (origin
// at the parent's pivot), so world positions of UI elements read and write as game code expects.
// Moving the Transform moves the element (the anchored position follows); changing the anchored
// position moves the Transform. After a re-parent the Transform's local position is the truth.
// A copy made by Instantiate at a position lands with its pivot there. One read from a file, or
// added at run time, starts where its anchored position says, whatever its Transform said.
// Local scale x, y scales the element about its pivot; rotation is ignored (the rectangles are
// axis-aligned).
//
// A root canvas's own RectTransform is the canvas's: sized to the screen in the screen-space modes,
// and on a world canvas only its size and pivot count (its Transform places it).
class RectTransform : public Component {
public:
    Vector2 anchorMin() const { return anchorMinValue; }
    Vector2 anchorMax() const { return anchorMaxValue; }
    Vector2 pivot() const { return pivotValue; }
    Vector2 anchoredPosition() const;
    Vector2 sizeDelta() const { return sizeDeltaValue; }
    // Lower-left and upper-right corners relative to the anchors.
    Vector2 offsetMin() const;
    Vector2 offsetMax() const;
    void SetAnchorMin(Vector2 v);
    void SetAnchorMax(Vector2 v);
    // Keeps the anchored position, so the rectangle moves about the pivot's fixed point.
    void SetPivot(Vector2 v);
    void SetAnchoredPosition(Vector2 v);
    void SetSizeDelta(Vector2 v);
    void SetOffsetMin(Vector2 v);
    void SetOffsetMax(Vector2 v);
    // Makes the width or height `size` whatever the anchors' span.
    void SetSizeWithCurrentAnchors(RectAxis axis, float size);

    // The own rectangle in local canvas units, relative to the pivot (x = -pivot.x * width).
    Rect rect() const;
    // The element's rectangle in screen pixels (origin bottom left), through the parent chain up to
    // its root canvas: the bounding box of its corners on a rotated world-space canvas.
    Rect GetScreenRect() const;
    // The same rectangle in world units: overlay canvases live in screen pixels (the canvas object
    // sits at the screen's centre, scaled by the canvas scale), camera canvases on the camera's
    // plane at `planeDistance`, world canvases where their object is.
    Rect GetWorldRect() const;
    // Bottom left, top left, top right, bottom right, in world units.
    void GetWorldCorners(Vector3 corners[4]) const;
    // A screen point in the local space of this rectangle (origin at the pivot). False when the
    // point cannot be mapped (a zero scale, a world canvas without camera).
    bool ScreenPointToLocalPoint(Vector2 screen, Vector2& local) const;
    // The canvas at the top of this element's chain, or null for an element under no canvas (which
    // is laid out as if under an overlay canvas of scale 1).
    Canvas* rootCanvas() const;

    void OnCreated() override;

    template <class T>
    static void Describe(Fields<T>& f)
    {
        f.Field("anchorMin", &RectTransform::anchorMinValue)
            .Field("anchorMax", &RectTransform::anchorMaxValue)
            .Field("anchoredPosition", &RectTransform::anchoredField)
            .Field("sizeDelta", &RectTransform::sizeDeltaValue)
            .Field("pivot", &RectTransform::pivotValue);
    }

    // ---- engine internals (canvases, layouts, files)
    // The anchored position as the parent's rectangle `parentRect` sees it.
    Vector2 EffectiveAnchoredPosition(const Rect& parentRect) const;
    // Puts the Transform where the rectangle says, for a parent rectangle already known.
    void SyncWithParentRect(const Rect& parentRect);
    // Sets every placement value at once (layouts), moving the Transform only on a change.
    void SetLayout(Vector2 aMin, Vector2 aMax, Vector2 anchored, Vector2 size, const Rect& parentRect);
    void ReadAnchoredPosition(Vector2 v);
    void CopyPlacementFrom(const RectTransform& original);
    // Written by the root canvas of a screen-space mode, which sizes itself to the screen.
    void SetDrivenByCanvas(Vector2 size);

    // The `anchoredPosition` field goes through its owner: a file sets the value, a copy takes the
    // original's placement, a dump reads the value as it is now.
    struct AnchoredPositionField {
        explicit AnchoredPositionField(RectTransform* o) : owner(o) {}
        AnchoredPositionField(const AnchoredPositionField&) = delete;
        AnchoredPositionField& operator=(const AnchoredPositionField&) = delete;
        RectTransform* owner;
    };

private:
    enum class Placement {
        Fresh,  // as read from a file or made: the anchored position is the truth
        Copied, // made by Instantiate: the truth until the Transform moves (a copy placed somewhere)
        Synced, // the Transform agrees with `mirror` for the parent `mirrorParent`
    };

    Rect ResolveParentRect() const;
    bool isRootCanvas() const;
    template <class F> void Edit(F&& change);

    Vector2 anchorMinValue{0.5f, 0.5f};
    Vector2 anchorMaxValue{0.5f, 0.5f};
    Vector2 pivotValue{0.5f, 0.5f};
    Vector2 anchoredValue;
    Vector2 sizeDeltaValue{100, 100};
    Placement placement = Placement::Fresh;
    Vector2 mirror;          // local x, y of the Transform that matches anchoredValue
    int mirrorParent = 0;    // instance id of the parent object then (0: none)
    AnchoredPositionField anchoredField{this};
};

template <>
struct FieldTraits<RectTransform::AnchoredPositionField> {
    static bool Read(const JsonNode& j, RectTransform::AnchoredPositionField& v, const FieldContext&)
    {
        Vector2 p;
        if (!ReadFloats(j, &p.x, 2, 2))
            return false;
        v.owner->ReadAnchoredPosition(p);
        return true;
    }
    static JsonNode Write(const RectTransform::AnchoredPositionField& v)
    {
        return JsonNode::FromVector(v.owner->anchoredPosition());
    }
    static void Copy(RectTransform::AnchoredPositionField& d, const RectTransform::AnchoredPositionField& s,
                     const FieldContext&)
    {
        d.owner->CopyPlacementFrom(*s.owner);
    }
};

// ---- geometry shared by canvases, the raycaster, layouts and the draw list

// Where an element lies: the map from its local space (origin at its pivot) into its root canvas's
// space, and its own rectangle in local units (what its children are placed in).
struct UiFrame {
    const Canvas* canvas = nullptr; // root canvas; null under no canvas (screen pixels, scale 1)
    Vector2 offset;                 // canvas-space point of the local origin
    Vector2 scale{1, 1};            // canvas units per local unit
    Rect rect;                      // own rectangle, local units
};

// The frame of an object, walking up to the top of its hierarchy (cost: its depth).
UiFrame ResolveUiFrame(const SceneObject* object);
// One step down: the frame of `child` given its parent's frame. An object without a RectTransform
// passes its parent's rectangle through, moved and scaled by its Transform.
UiFrame ChildUiFrame(const UiFrame& parent, const SceneObject& child);
// The frame a root canvas gives its own object.
UiFrame CanvasRootFrame(const Canvas& canvas);
// A rectangle in local units of `frame` in screen pixels and in world units.
Rect UiFrameToScreen(const UiFrame& frame, const Rect& local);
Rect UiFrameToWorld(const UiFrame& frame, const Rect& local);

} // namespace engine
