#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/math/color.h"
#include "engine/math/rect.h"
#include "engine/math/vector.h"

namespace engine {

// A polyline through `positionCount` points, drawn by the front-end as a strip whose width runs
// from startWidth to endWidth (times widthMultiplier) and whose colour runs from startColor to
// endColor. Points are world positions with useWorldSpace, else local to the transform.
class LineRenderer : public Component {
public:
    float startWidth = 1;
    float endWidth = 1;
    float widthMultiplier = 1;
    Color startColor = Color::White();
    Color endColor = Color::White();
    bool useWorldSpace = true;
    bool loop = false; // joins the last point back to the first
    std::string sortingLayerName = "Default";
    int sortingOrder = 0;

    int positionCount() const { return static_cast<int>(points.size()); }
    // Growing adds points at the origin; shrinking drops the last ones. Negative counts as 0.
    void SetPositionCount(int count);
    // An index outside 0..positionCount-1 logs one line and changes nothing.
    void SetPosition(int index, Vector3 position);
    // Vector3::Zero() (after one log line) for an index outside the line.
    Vector3 GetPosition(int index) const;
    // Replaces every point; the count follows.
    void SetPositions(const std::vector<Vector3>& positions);
    const std::vector<Vector3>& positions() const { return points; }

    // A point in world space whatever useWorldSpace says (what the front-end draws).
    Vector3 WorldPosition(int index) const;
    // The box around the points in world space, widths not included; at the transform's
    // position for no points.
    Bounds bounds() const;

    template <class T>
    static void Describe(Fields<T>& f)
    {
        f.Field("positions", &LineRenderer::points)
            .Field("startWidth", &LineRenderer::startWidth)
            .Field("endWidth", &LineRenderer::endWidth)
            .Field("widthMultiplier", &LineRenderer::widthMultiplier)
            .Field("startColor", &LineRenderer::startColor)
            .Field("endColor", &LineRenderer::endColor)
            .Field("useWorldSpace", &LineRenderer::useWorldSpace)
            .Field("loop", &LineRenderer::loop)
            .Field("sortingLayerName", &LineRenderer::sortingLayerName)
            .Field("sortingOrder", &LineRenderer::sortingOrder);
    }

private:
    std::vector<Vector3> points;
};

} // namespace engine
