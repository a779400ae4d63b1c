#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "engine/render/camera.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace engine {

namespace {

// Enabled canvases in enabling order; a canvas is in it exactly between OnEnabled and OnDisabled
// (destroying one runs OnDisabled first), so no entry outlives its canvas.
std::vector<Canvas*>& Enabled()
{
    static std::vector<Canvas*> canvases;
    return canvases;
}

int nextSerial = 1;

bool Usable(const Camera* cam) { return cam && cam->isActiveAndEnabled(); }

Vector2 ScreenSize() { return {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())}; }

// Draw order: the world's canvases below the overlay ones, then sorting order; enabling order
// breaks ties.
bool DrawsBefore(const Canvas* a, const Canvas* b)
{
    int ra = a->isOverlay() ? 1 : 0;
    int rb = b->isOverlay() ? 1 : 0;
    if (ra != rb)
        return ra < rb;
    if (a->sortingOrder != b->sortingOrder)
        return a->sortingOrder < b->sortingOrder;
    return a->enableSerial() < b->enableSerial();
}

} // namespace

float Canvas::scaleFactor() const
{
    float f = constantScaleFactor;
    if (uiScaleMode == CanvasScaleMode::ScaleWithScreenSize) {
        if (!(referenceResolution.x > 0) || !(referenceResolution.y > 0))
            return 1;
        Vector2 screen = ScreenSize();
        // Blended in log space, so that a screen twice as wide and half as high keeps scale 1 at 0.5.
        float logW = std::log2(screen.x / referenceResolution.x);
        float logH = std::log2(screen.y / referenceResolution.y);
        f = std::exp2(Mathf::LerpUnclamped(logW, logH, Mathf::Clamp01(matchWidthOrHeight)));
    }
    return std::isfinite(f) && f > 0 ? f : 1;
}

Vector2 Canvas::canvasSize() const
{
    if (renderMode == RenderMode::WorldSpace) {
        const auto* rt = GetComponent<RectTransform>();
        return rt ? rt->sizeDelta() : Vector2{100, 100};
    }
    return ScreenSize() / scaleFactor();
}

bool Canvas::isOverlay() const
{
    if (renderMode == RenderMode::WorldSpace)
        return false;
    return renderMode != RenderMode::ScreenSpaceCamera || !Usable(worldCamera.Get());
}

bool Canvas::isRootCanvas() const
{
    for (const SceneObject* p = object()->parent(); p; p = p->parent())
        if (p->GetComponent<Canvas>())
            return false;
    return true;
}

Camera* Canvas::eventCamera() const
{
    if (renderMode == RenderMode::WorldSpace)
        return Usable(worldCamera.Get()) ? worldCamera.Get() : Camera::main();
    return isOverlay() ? nullptr : worldCamera.Get();
}

Vector2 Canvas::CanvasToScreenPoint(Vector2 p) const
{
    if (renderMode == RenderMode::WorldSpace) {
        Vector3 w = transform().TransformPoint({p.x, p.y, 0});
        Camera* cam = eventCamera();
        if (!cam)
            return {w.x, w.y};
        Vector3 s = cam->WorldToScreenPoint(w);
        return {s.x, s.y};
    }
    // An orthographic camera's plane fills the view exactly, so camera mode lands on the same pixels.
    return ScreenSize() * 0.5f + p * scaleFactor();
}

Vector3 Canvas::CanvasToWorldPoint(Vector2 p) const
{
    if (renderMode == RenderMode::WorldSpace)
        return transform().TransformPoint({p.x, p.y, 0});
    Vector2 s = CanvasToScreenPoint(p);
    if (Camera* cam = eventCamera())
        return cam->ScreenToWorldPoint({s.x, s.y, planeDistance});
    return {s.x, s.y, 0};
}

bool Canvas::ScreenToCanvasPoint(Vector2 screen, Vector2& out) const
{
    if (renderMode == RenderMode::WorldSpace) {
        Camera* cam = eventCamera();
        if (!cam)
            return false;
        // NOTE: exact for a canvas facing the (orthographic) camera; a tilted one is read flat.
        Vector3 local = transform().InverseTransformPoint(cam->ScreenToWorldPoint({screen.x, screen.y, 0}));
        if (!std::isfinite(local.x) || !std::isfinite(local.y))
            return false;
        out = {local.x, local.y};
        return true;
    }
    out = (screen - ScreenSize() * 0.5f) / scaleFactor();
    return true;
}

void Canvas::GetRootCanvases(std::vector<Canvas*>& out)
{
    out.clear();
    for (Canvas* c : Enabled())
        if (c->isActiveAndEnabled() && c->isRootCanvas())
            out.push_back(c);
    // Insertion sort: stable, a handful of canvases, and no buffer of its own.
    for (size_t i = 1; i < out.size(); ++i)
        for (size_t j = i; j > 0 && DrawsBefore(out[j], out[j - 1]); --j)
            std::swap(out[j], out[j - 1]);
}

void Canvas::OnEnabled()
{
    serial = nextSerial++;
    Enabled().push_back(this);
    if (World* w = World::TryCurrent())
        UiSystem::Install(*w);
    DriveRootTransform();
}

void Canvas::OnDisabled() { std::erase(Enabled(), this); }

void Canvas::DriveRootTransform()
{
    if (renderMode == RenderMode::WorldSpace || !isRootCanvas())
        return;
    Vector2 size = canvasSize();
    if (auto* rt = GetComponent<RectTransform>())
        rt->SetDrivenByCanvas(size);

    float factor = scaleFactor();
    Vector2 screen = ScreenSize();
    Vector3 position{screen.x * 0.5f, screen.y * 0.5f, 0};
    Quaternion rotation = Quaternion::Identity();
    float scale = factor; // world units per canvas unit
    if (Camera* cam = eventCamera()) {
        const Transform& ct = cam->transform();
        rotation = ct.rotation();
        position = ct.position() + rotation * Vector3{0, 0, planeDistance};
        scale = 2 * cam->orthographicSize / screen.y * factor;
    }

    // Written only on a change: every write tells the whole tree's transform listeners.
    Transform& t = transform();
    if (t.position() != position)
        t.SetPosition(position);
    if (t.rotation() != rotation)
        t.SetRotation(rotation);
    Vector3 parentScale = t.parent() ? t.parent()->lossyScale() : Vector3::One();
    auto over = [](float s, float p) { return p != 0 ? s / p : s; };
    Vector3 local{over(scale, parentScale.x), over(scale, parentScale.y), over(scale, parentScale.z)};
    if (t.localScale() != local)
        t.SetLocalScale(local);
}

} // namespace engine
