#include "engine/core/log.h"
#include "engine/render/sprite.h"

namespace engine {

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, Rect rect, Vector2 pivot, float pixelsPerUnit)
{
    auto s = std::make_shared<Sprite>();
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
    Vector3 centre{(0.5f - pivotValue.x) * s.x, (0.5f - pivotValue.y) * s.y, 0};
    return Bounds(centre, Vector3(s.x, s.y, 0));
}

} // namespace engine
