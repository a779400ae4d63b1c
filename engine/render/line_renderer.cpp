/*
 * Stores the points of a polyline and answers index-checked reads and writes, world-space
 * positions and a bounding box. WorldPosition reads through GetPosition, and bounds() is built
 * from WorldPosition, so both follow useWorldSpace the same way.
 */
#include "engine/render/line_renderer.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"

namespace engine {

// The clamp comes before the cast: a negative count turned into size_t would ask for a huge
// vector.
void LineRenderer::SetPositionCount(int count) { points.resize(static_cast<size_t>(std::max(0, count))); }

void LineRenderer::SetPosition(int index, Vector3 position)
{
    if (index < 0 || index >= positionCount()) {
        Log::Error("LineRenderer '" + name() + "': SetPosition index " + std::to_string(index) + " is outside the " +
                   std::to_string(positionCount()) + " points");
        return;
    }
    points[static_cast<size_t>(index)] = position;
}

Vector3 LineRenderer::GetPosition(int index) const
{
    if (index < 0 || index >= positionCount()) {
        Log::Error("LineRenderer '" + name() + "': GetPosition index " + std::to_string(index) + " is outside the " +
                   std::to_string(positionCount()) + " points");
        return Vector3::Zero();
    }
    return points[static_cast<size_t>(index)];
}

void LineRenderer::SetPositions(const std::vector<Vector3>& positions) { points.assign(positions.begin(), positions.end()); }

Vector3 LineRenderer::WorldPosition(int index) const
{
    Vector3 p = GetPosition(index);
    // In local mode the zero returned for a bad index is transformed too, so the result need not
    // be the world origin.
    return useWorldSpace ? p : transform().TransformPoint(p);
}

Bounds LineRenderer::bounds() const
{
    if (points.empty())
        return Bounds(transform().position(), Vector3::Zero());
    // Starting from the first point, not from zero, keeps the world origin out of the box unless
    // the line reaches it.
    Vector3 lo = WorldPosition(0), hi = lo;
    for (int i = 1; i < positionCount(); ++i) {
        Vector3 p = WorldPosition(i);
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    return Bounds::FromMinMax(lo, hi);
}

} // namespace engine
