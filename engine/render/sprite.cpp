/*
 * Builds sprites from a texture region or a plain rectangle and derives their sizes and boxes in
 * world units. Both factories go through SetPixelsPerUnit, which keeps the divisor positive for
 * size() and bounds(). TransformBounds then turns a local box into a world one.
 */
#include <algorithm>

#include "engine/core/log.h"
#include "engine/render/sprite.h"
#include "engine/render/texture2d.h"

namespace engine {

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, Rect rect, Vector2 pivot, float pixelsPerUnit)
{
    if (texture) {
        // The test below is negated as a whole so that a NaN in the rect fails it too.
        const float w = static_cast<float>(texture->width()), h = static_cast<float>(texture->height());
        // A rect reaching past the texture would draw (and read) pixels that are not there.
        if (!(rect.width > 0 && rect.height > 0 && rect.x >= 0 && rect.y >= 0 && rect.xMax() <= w && rect.yMax() <= h)) {
            Log::Warning("Sprite.Create: the rect lies outside the texture '" + texture->name() + "'; no sprite made");
            return nullptr;
        }
    }
    auto s = std::make_shared<Sprite>();
    if (texture) {
        s->SetName(texture->name());
        s->SetTextureSize(Vector2(static_cast<float>(texture->width()), static_cast<float>(texture->height())));
    }
    // The move empties `texture`, so its name and size have to be read before this.
    s->SetTexture(std::move(texture));
    s->SetRect(rect);
    s->SetPivot(pivot);
    s->SetPixelsPerUnit(pixelsPerUnit);
    return s;
}

std::shared_ptr<Sprite> Sprite::CreateRectangle(Vector2 worldSize, Color color, Vector2 pivot, float pixelsPerUnit)
{
    auto s = std::make_shared<Sprite>();
    s->SetPixelsPerUnit(pixelsPerUnit);
    // Uses the stored ppu, as SetPixelsPerUnit may have replaced the argument: 2 units at 100 make
    // 200 pixels.
    s->SetRect({0, 0, worldSize.x * s->ppu, worldSize.y * s->ppu});
    s->SetPivot(pivot);
    s->SetColor(color);
    return s;
}

void Sprite::SetPixelsPerUnit(float value)
{
    if (!(value > 0)) {
        Log::Warning("Sprite '" + name() + "': pixels per unit must be positive; 100 used");
        value = 100;
    }
    ppu = value;
}

Vector2 Sprite::size() const { return {pixelRect.width / ppu, pixelRect.height / ppu}; }

Bounds Sprite::bounds() const
{
    Vector2 s = size();
    // A 2 x 1 sprite with pivot (0, 0) has its centre at (1, 0.5); with pivot (0.5, 0.5) it is at
    // the origin.
    Vector3 centre{(0.5f - pivotValue.x) * s.x, (0.5f - pivotValue.y) * s.y, 0};
    return Bounds(centre, Vector3(s.x, s.y, 0));
}

Bounds TransformBounds(const Transform& t, const Bounds& local)
{
    Vector3 mn = local.min(), mx = local.max();
    Vector3 corners[4] = {{mn.x, mn.y, 0}, {mx.x, mn.y, 0}, {mn.x, mx.y, 0}, {mx.x, mx.y, 0}};
    // Starts from a real corner, not zero, so the box doesn't stretch to the world origin.
    Vector3 lo = t.TransformPoint(corners[0]), hi = lo;
    for (int i = 1; i < 4; ++i) {
        Vector3 p = t.TransformPoint(corners[i]);
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    return Bounds::FromMinMax(lo, hi);
}

} // namespace engine
