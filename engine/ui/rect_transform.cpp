/*
 * Places UI rectangles within their parents' rectangles and keeps each element's Transform in
 * step. Geometry flows down the hierarchy as UiFrame values: ResolveUiFrame recurses to the top,
 * starts from the screen or the topmost canvas, then applies ChildUiFrame once per level. Edits
 * first settle the anchored position now in force, then change values, then write the Transform.
 * What the Transform held at that agreement is kept in `mirror` and `mirrorParent`, so a later
 * move or re-parent can be recognised. Frames are not cached, so each query that needs one walks
 * the ancestors again.
 */
#include "engine/ui/rect_transform.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/ui/canvas.h"

namespace engine {

namespace {

Vector2 Mul(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
Vector2 XY(Vector3 v) { return {v.x, v.y}; }

// Gives 0 both for no object and for no parent, matching the "none" value of `mirrorParent`.
int ParentId(const SceneObject* o) { return o && o->parent() ? o->parent()->GetInstanceID() : 0; }

Vector2 ScreenCenter() { return {static_cast<float>(Screen::width()) * 0.5f, static_cast<float>(Screen::height()) * 0.5f}; }

// Under no canvas the chain ends at the screen, as an overlay canvas of scale 1 would.
UiFrame ScreenRootFrame()
{
    // The canvas stays null and the origin is the screen's centre: 800 by 600 pixels give x from
    // -400 to 400 and y from -300 to 300.
    UiFrame f;
    float w = static_cast<float>(Screen::width());
    float h = static_cast<float>(Screen::height());
    f.rect = Rect(-w * 0.5f, -h * 0.5f, w, h);
    return f;
}

// The point of the parent's rectangle that the anchors and pivot pick; the anchored position is
// measured from it.
Vector2 AnchorReference(const Rect& parent, Vector2 aMin, Vector2 aMax, Vector2 pivot)
{
    // The pivot interpolates between the anchors; with equal anchors it drops out. For a parent
    // from x = -100 with width 200, anchors 0 and 1 and pivot 0.25 give -100 + 200 * 0.25 = -50.
    Vector2 f = aMin + Mul(aMax - aMin, pivot);
    return {parent.x + parent.width * f.x, parent.y + parent.height * f.y};
}

Vector2 SizeIn(const Rect& parent, Vector2 aMin, Vector2 aMax, Vector2 sizeDelta)
{
    // With a parent width of 200, anchors 0.25 and 0.75 span 100, so a sizeDelta of -20 leaves a
    // width of 80.
    return {parent.width * (aMax.x - aMin.x) + sizeDelta.x, parent.height * (aMax.y - aMin.y) + sizeDelta.y};
}

Rect PivotRect(Vector2 size, Vector2 pivot) { return Rect(-pivot.x * size.x, -pivot.y * size.y, size.x, size.y); }

Vector2 CanvasToScreen(const Canvas* c, Vector2 p) { return c ? c->CanvasToScreenPoint(p) : ScreenCenter() + p; }

Vector3 CanvasToWorld(const Canvas* c, Vector2 p)
{
    if (c)
        return c->CanvasToWorldPoint(p);
    // Without a canvas one unit is one pixel, so the world point is the screen point at z = 0.
    Vector2 s = ScreenCenter() + p;
    return {s.x, s.y, 0};
}

void LocalCornersToCanvas(const UiFrame& f, const Rect& local, Vector2 out[4])
{
    Vector2 lo{local.xMin(), local.yMin()};
    Vector2 hi{local.xMax(), local.yMax()};
    // GetWorldCorners hands this order on to its callers, so it must stay bottom left, top left,
    // top right, bottom right.
    out[0] = f.offset + Mul(lo, f.scale);
    out[1] = f.offset + Mul({lo.x, hi.y}, f.scale);
    out[2] = f.offset + Mul(hi, f.scale);
    out[3] = f.offset + Mul({hi.x, lo.y}, f.scale);
}

Rect BoundingRect(const Vector2 p[4])
{
    // Starting from a corner rather than from zero keeps the origin out of the box. Corners may
    // come in any order, so a mirrored element still gets a width and height that are not
    // negative.
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (int i = 1; i < 4; ++i) {
        x0 = std::min(x0, p[i].x);
        x1 = std::max(x1, p[i].x);
        y0 = std::min(y0, p[i].y);
        y1 = std::max(y1, p[i].y);
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

} // namespace

// ---------------------------------------------------------------- frames

UiFrame CanvasRootFrame(const Canvas& canvas)
{
    UiFrame f;
    f.canvas = &canvas;
    Vector2 pivot{0.5f, 0.5f};
    if (canvas.renderMode == RenderMode::WorldSpace)
        if (const auto* rt = canvas.GetComponent<RectTransform>())
            pivot = rt->pivot();
    // Offset 0 and scale 1 stay at their defaults: this frame's origin defines canvas space for
    // everything below.
    f.rect = PivotRect(canvas.canvasSize(), pivot);
    return f;
}

UiFrame ChildUiFrame(const UiFrame& parent, const SceneObject& child)
{
    UiFrame f;
    f.canvas = parent.canvas;
    const Transform& t = child.transform();
    Vector2 s = XY(t.localScale());
    // The child's own scale applies to its contents, not to its position, which is why the offsets
    // below use `parent.scale`. With parent offset 10 and scale 2, a child at 5 lands at 20
    // whatever its own scale.
    f.scale = Mul(parent.scale, s);
    if (const auto* rt = child.GetComponent<RectTransform>()) {
        Vector2 aMin = rt->anchorMin(), aMax = rt->anchorMax(), pivot = rt->pivot();
        // Asking for the effective position honours a Transform moved since the last sync, without
        // writing anything back.
        Vector2 at = AnchorReference(parent.rect, aMin, aMax, pivot) + rt->EffectiveAnchoredPosition(parent.rect);
        f.offset = parent.offset + Mul(at, parent.scale);
        f.rect = PivotRect(SizeIn(parent.rect, aMin, aMax, rt->sizeDelta()), pivot);
        return f;
    }
    // A plain object in the chain: its children are placed in the parent's rectangle as seen from here.
    Vector2 lp = XY(t.localPosition());
    f.offset = parent.offset + Mul(lp, parent.scale);
    // Inverts the object's placement: a parent rectangle from -50 with width 100, seen from an
    // object at 10 with scale 2, starts at -30 with width 50. A zero scale collapses the rectangle
    // to nothing instead of dividing by zero.
    float ix = s.x != 0 ? 1 / s.x : 0;
    float iy = s.y != 0 ? 1 / s.y : 0;
    Rect r((parent.rect.x - lp.x) * ix, (parent.rect.y - lp.y) * iy, parent.rect.width * ix, parent.rect.height * iy);
    // A negative scale turns the rectangle inside out; moving the origin to the other edge
    // restores a positive size. Start 50 with width -100 becomes start -50 with width 100.
    if (r.width < 0) {
        r.x += r.width;
        r.width = -r.width;
    }
    if (r.height < 0) {
        r.y += r.height;
        r.height = -r.height;
    }
    f.rect = r;
    return f;
}

UiFrame ResolveUiFrame(const SceneObject* object)
{
    if (!object)
        return ScreenRootFrame();
    UiFrame parent = ResolveUiFrame(object->parent());
    // Only the topmost canvas starts a new frame, discarding whatever lay above it. A nested
    // canvas finds `parent.canvas` set and is placed like any other child.
    if (!parent.canvas)
        if (const auto* c = object->GetComponent<Canvas>())
            return CanvasRootFrame(*c);
    return ChildUiFrame(parent, *object);
}

Rect UiFrameToScreen(const UiFrame& frame, const Rect& local)
{
    Vector2 p[4];
    LocalCornersToCanvas(frame, local, p);
    for (auto& q : p)
        q = CanvasToScreen(frame.canvas, q);
    return BoundingRect(p);
}

Rect UiFrameToWorld(const UiFrame& frame, const Rect& local)
{
    Vector2 p[4];
    LocalCornersToCanvas(frame, local, p);
    for (auto& q : p)
        q = XY(CanvasToWorld(frame.canvas, q));
    return BoundingRect(p);
}

// ---------------------------------------------------------------- RectTransform

Rect RectTransform::ResolveParentRect() const { return ResolveUiFrame(object()->parent()).rect; }

// A canvas with another canvas anywhere above it is not a root and is laid out as an ordinary
// element.
bool RectTransform::isRootCanvas() const
{
    if (!GetComponent<Canvas>())
        return false;
    for (const SceneObject* p = object()->parent(); p; p = p->parent())
        if (p->GetComponent<Canvas>())
            return false;
    return true;
}

Vector2 RectTransform::EffectiveAnchoredPosition(const Rect& parentRect) const
{
    if (!object() || placement == Placement::Fresh)
        return anchoredValue;
    Vector2 local = XY(transform().localPosition());
    // A copy may sit under a different parent from its original, so only a moved Transform
    // overrides its anchored position. A synced element is judged by its parent instead, since a
    // move under the same parent can be added as a difference.
    bool transformRules = placement == Placement::Copied ? local != mirror : ParentId(object()) != mirrorParent;
    // The local position is turned back into an anchored one: local 140 with the reference at 100
    // gives 40.
    if (transformRules)
        return local - AnchorReference(parentRect, anchorMinValue, anchorMaxValue, pivotValue);
    // Same parent: whatever moved the Transform since the last agreement moved the element as much.
    return anchoredValue + (local - mirror);
}

Vector2 RectTransform::anchoredPosition() const
{
    if (!object() || placement == Placement::Fresh)
        return anchoredValue;
    // Shortcut for the usual state, which avoids resolving the ancestors; the result equals that
    // of EffectiveAnchoredPosition.
    if (placement == Placement::Synced && ParentId(object()) == mirrorParent)
        return anchoredValue + (XY(transform().localPosition()) - mirror);
    return EffectiveAnchoredPosition(ResolveParentRect());
}

void RectTransform::SyncWithParentRect(const Rect& parentRect)
{
    if (!object())
        return;
    // Must come before the Transform and the mirror are written, because it compares the two.
    Vector2 anchored = EffectiveAnchoredPosition(parentRect);
    anchoredValue = anchored;
    Vector2 want = AnchorReference(parentRect, anchorMinValue, anchorMaxValue, pivotValue) + anchored;
    Transform& t = transform();
    Vector3 lp = t.localPosition();
    if (lp.x != want.x || lp.y != want.y)
        t.SetLocalPosition({want.x, want.y, lp.z});
    // These three are recorded together: a new mirror with an old parent id would make the next
    // read mistake the element for re-parented.
    mirror = want;
    mirrorParent = ParentId(object());
    placement = Placement::Synced;
}

// Every setter: fix the anchored position as it is now, change, then move the Transform to agree.
template <class F>
void RectTransform::Edit(F&& change)
{
    if (!object()) {
        change();
        return;
    }
    bool root = isRootCanvas();
    Rect parentRect = root ? Rect{} : ResolveParentRect();
    // Taken before the change because anchors and pivot feed the reference point; read afterwards,
    // a moved Transform would be measured from the wrong place. It also lets the callbacks use
    // `anchoredValue` as current.
    anchoredValue = root ? anchoredValue : EffectiveAnchoredPosition(parentRect);
    change();
    if (root)
        return; // the canvas places its own object
    // Fresh makes the sync take the value just set as it is; otherwise the Transform's difference
    // from the mirror would be added a second time.
    placement = Placement::Fresh;
    SyncWithParentRect(parentRect);
}

void RectTransform::SetAnchorMin(Vector2 v)
{
    Edit([&] { anchorMinValue = v; });
}

void RectTransform::SetAnchorMax(Vector2 v)
{
    Edit([&] { anchorMaxValue = v; });
}

void RectTransform::SetPivot(Vector2 v)
{
    Edit([&] { pivotValue = v; });
}

void RectTransform::SetAnchoredPosition(Vector2 v)
{
    Edit([&] { anchoredValue = v; });
}

void RectTransform::SetSizeDelta(Vector2 v)
{
    Edit([&] { sizeDeltaValue = v; });
}

// Anchored 10, size 100 and pivot 0.5 give -40 here and 60 for offsetMax.
Vector2 RectTransform::offsetMin() const { return anchoredPosition() - Mul(sizeDeltaValue, pivotValue); }

Vector2 RectTransform::offsetMax() const
{
    return anchoredPosition() + Mul(sizeDeltaValue, Vector2::One() - pivotValue);
}

void RectTransform::SetOffsetMin(Vector2 v)
{
    Edit([&] {
        // From offsets -40 and 60 at pivot 0.5, setting -20 gives size 80 and anchored position
        // 20, so the far edge stays at 20 + 40 = 60.
        Vector2 keep = anchoredValue + Mul(sizeDeltaValue, Vector2::One() - pivotValue); // offsetMax stays
        sizeDeltaValue = keep - v;
        anchoredValue = v + Mul(sizeDeltaValue, pivotValue);
    });
}

void RectTransform::SetOffsetMax(Vector2 v)
{
    Edit([&] {
        // From offsets -40 and 60 at pivot 0.5, setting 80 gives size 120 and anchored position
        // 20. A value below offsetMin makes the size negative.
        Vector2 keep = anchoredValue - Mul(sizeDeltaValue, pivotValue); // offsetMin stays
        sizeDeltaValue = v - keep;
        anchoredValue = keep + Mul(sizeDeltaValue, pivotValue);
    });
}

void RectTransform::SetSizeWithCurrentAnchors(RectAxis axis, float size)
{
    Rect parentRect = object() ? ResolveParentRect() : Rect{};
    Vector2 d = sizeDeltaValue;
    // With a parent width of 200 and anchors 0 and 1, asking for 150 stores a sizeDelta of -50.
    // The other axis keeps its value.
    if (axis == RectAxis::Horizontal)
        d.x = size - parentRect.width * (anchorMaxValue.x - anchorMinValue.x);
    else
        d.y = size - parentRect.height * (anchorMaxValue.y - anchorMinValue.y);
    SetSizeDelta(d);
}

void RectTransform::SetLayout(Vector2 aMin, Vector2 aMax, Vector2 anchored, Vector2 size, const Rect& parentRect)
{
    // Skips Edit because the old position is replaced, not carried over; the pivot is kept and
    // takes part in the sync.
    anchorMinValue = aMin;
    anchorMaxValue = aMax;
    anchoredValue = anchored;
    sizeDeltaValue = size;
    placement = Placement::Fresh;
    SyncWithParentRect(parentRect);
}

void RectTransform::ReadAnchoredPosition(Vector2 v)
{
    // Leaves the Transform alone; a later sync moves it to this value.
    anchoredValue = v;
    placement = Placement::Fresh;
}

void RectTransform::CopyPlacementFrom(const RectTransform& original)
{
    // Read through the getter, so a move of the original that has not been synced yet is included.
    anchoredValue = original.anchoredPosition();
    // The copy's Transform starts as the original's; if it is moved before the copy's first
    // agreement (Instantiate at a position), the move is where the copy belongs.
    mirror = original.object() ? XY(original.transform().localPosition()) : Vector2{};
    // `mirrorParent` needs no value here, as the Copied state compares positions only.
    placement = original.object() ? Placement::Copied : Placement::Fresh;
}

void RectTransform::SetDrivenByCanvas(Vector2 size)
{
    anchorMinValue = Vector2::Zero();
    anchorMaxValue = Vector2::Zero();
    pivotValue = {0.5f, 0.5f};
    sizeDeltaValue = size;
    // Half the size with a centred pivot puts the lower left corner on the anchor point: size 800
    // gives 400 - 400 = 0. The Transform is not touched.
    anchoredValue = size * 0.5f;
}

Rect RectTransform::rect() const
{
    if (!object())
        return PivotRect(sizeDeltaValue, pivotValue);
    return ResolveUiFrame(object()).rect;
}

Rect RectTransform::GetScreenRect() const
{
    UiFrame f = ResolveUiFrame(object());
    return UiFrameToScreen(f, f.rect);
}

Rect RectTransform::GetWorldRect() const
{
    UiFrame f = ResolveUiFrame(object());
    return UiFrameToWorld(f, f.rect);
}

void RectTransform::GetWorldCorners(Vector3 corners[4]) const
{
    UiFrame f = ResolveUiFrame(object());
    Vector2 p[4];
    LocalCornersToCanvas(f, f.rect, p);
    // Each corner is mapped separately and keeps its z, so a rotated canvas is not flattened into
    // a bounding box.
    for (int i = 0; i < 4; ++i)
        corners[i] = CanvasToWorld(f.canvas, p[i]);
}

bool RectTransform::ScreenPointToLocalPoint(Vector2 screen, Vector2& local) const
{
    UiFrame f = ResolveUiFrame(object());
    // Stands as the answer when there is no canvas; otherwise ScreenToCanvasPoint is given `c` to
    // fill.
    Vector2 c = screen - ScreenCenter();
    if (f.canvas && !f.canvas->ScreenToCanvasPoint(screen, c))
        return false;
    if (f.scale.x == 0 || f.scale.y == 0)
        return false;
    // Inverse of offset + local * scale: canvas point 30 with offset 10 and scale 2 gives 10.
    local = {(c.x - f.offset.x) / f.scale.x, (c.y - f.offset.y) / f.scale.y};
    return true;
}

Canvas* RectTransform::rootCanvas() const { return const_cast<Canvas*>(ResolveUiFrame(object()).canvas); }

void RectTransform::OnCreated()
{
    if (isRootCanvas())
        return;
    SyncWithParentRect(ResolveParentRect());
}

} // namespace engine
