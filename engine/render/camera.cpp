/*
 * Converts points between screen pixels, 0..1 viewport coordinates and world space, and keeps the
 * list of enabled cameras that the static queries answer from. Screen to world and back both go
 * through viewport coordinates, so the view size and the transform matter in just one pair of
 * functions. OnEnabled and OnDisabled are the writers of the list; its order is what main() picks
 * by.
 */
#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"

namespace engine {

namespace {
// Enabled cameras in enabling order. A camera is in it exactly between OnEnabled and OnDisabled,
// and every destroyed camera goes through OnDisabled first, so no entry outlives its camera.
std::vector<Camera*>& Enabled()
{
    static std::vector<Camera*> cameras;
    return cameras;
}
} // namespace

float Camera::aspect() const { return static_cast<float>(Screen::width()) / static_cast<float>(Screen::height()); }
int Camera::pixelWidth() const { return Screen::width(); }
int Camera::pixelHeight() const { return Screen::height(); }

Vector3 Camera::ScreenToViewportPoint(Vector3 screen) const
{
    return {screen.x / static_cast<float>(Screen::width()), screen.y / static_cast<float>(Screen::height()), screen.z};
}

Vector3 Camera::ViewportToScreenPoint(Vector3 viewport) const
{
    return {viewport.x * static_cast<float>(Screen::width()), viewport.y * static_cast<float>(Screen::height()), viewport.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 viewport) const
{
    // For size 5 and aspect 2 the half extents are 10 by 5, so viewport (0.75, 0.5) becomes local
    // (5, 0) before rotation and translation.
    float halfHeight = orthographicSize;
    float halfWidth = orthographicSize * aspect();
    Vector3 local{(viewport.x * 2 - 1) * halfWidth, (viewport.y * 2 - 1) * halfHeight, viewport.z};
    const Transform& t = transform();
    return t.position() + t.rotation() * local;
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const
{
    const Transform& t = transform();
    // The inverse of ViewportToWorldPoint must undo its steps in reverse: translation first, then
    // rotation.
    Vector3 local = Quaternion::Inverse(t.rotation()) * (world - t.position());
    // NOTE: a zero size (content typo) would divide by zero; the centre is the least surprising answer.
    float halfHeight = orthographicSize != 0 ? orthographicSize : 1;
    float halfWidth = halfHeight * aspect();
    return {(local.x / halfWidth + 1) * 0.5f, (local.y / halfHeight + 1) * 0.5f, local.z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const { return ViewportToWorldPoint(ScreenToViewportPoint(screen)); }

Vector3 Camera::WorldToScreenPoint(Vector3 world) const { return ViewportToScreenPoint(WorldToViewportPoint(world)); }

Camera* Camera::main()
{
    const auto& cams = Enabled();
    for (Camera* c : cams)
        if (c->CompareTag("MainCamera"))
            return c;
    return cams.empty() ? nullptr : cams.front();
}

std::vector<Camera*> Camera::allCameras()
{
    // Sorts a copy, because main() depends on the shared list staying in enabling order.
    std::vector<Camera*> out = Enabled();
    std::stable_sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    return out;
}

int Camera::allCamerasCount() { return static_cast<int>(Enabled().size()); }

void Camera::OnEnabled()
{
    // The search keeps a repeated call from listing a camera twice, which would also inflate
    // allCamerasCount().
    auto& cams = Enabled();
    if (std::find(cams.begin(), cams.end(), this) == cams.end())
        cams.push_back(this);
}

void Camera::OnDisabled() { std::erase(Enabled(), this); }

} // namespace engine
