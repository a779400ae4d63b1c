#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/core/asset.h"
#include "engine/core/scene_object.h"
#include "engine/math/color.h"
#include "engine/math/rect.h"
#include "engine/math/vector.h"

namespace engine {

class Texture2D;

// A picture to draw: a region of an image, or a plain coloured rectangle when it has no image.
// This is state only; the front-end loads and caches the pixels of `imagePath()`.
//
// Units: `rect` is in texture pixels, `size()` and `bounds()` in world units (pixels divided by
// pixels per unit), `pivot` normalised over the rect (0,0 bottom left, 0.5,0.5 centre). The pivot
// is where the owning transform's position lands.
class Sprite : public Asset {
public:
    Sprite() = default;

    // A region of a texture (which may be null while textures are not loaded). With a texture, a
    // rect that does not lie inside it gives null after one log line.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, Rect rect, Vector2 pivot = {0.5f, 0.5f},
                                          float pixelsPerUnit = 100);
    // A plain rectangle of `worldSize` units.
    static std::shared_ptr<Sprite> CreateRectangle(Vector2 worldSize, Color color, Vector2 pivot = {0.5f, 0.5f},
                                                   float pixelsPerUnit = 100);

    Rect rect() const { return pixelRect; }
    Vector2 pivot() const { return pivotValue; }
    float pixelsPerUnit() const { return ppu; }
    Vector2 size() const;
    // Local to the renderer's transform: centred on the offset of the rect's centre from the pivot.
    Bounds bounds() const;

    const std::shared_ptr<Texture2D>& texture() const { return textureRef; }
    // The pixel size of the whole image the rect lies in, when known (set by loaders).
    std::optional<Vector2> textureSize() const { return texSize; }
    const std::string& imagePath() const { return image; }
    bool hasImage() const { return !image.empty() || textureRef != nullptr; }
    // What a sprite without an image is filled with; a tint base of 1,1,1,1 otherwise.
    Color color() const { return fill; }

    // A non-positive pixels-per-unit is refused (it would make the size infinite) and 100 kept.
    void SetPixelsPerUnit(float value);
    void SetRect(Rect r) { pixelRect = r; }
    void SetPivot(Vector2 p) { pivotValue = p; }
    void SetTexture(std::shared_ptr<Texture2D> t) { textureRef = std::move(t); }
    void SetTextureSize(std::optional<Vector2> s) { texSize = s; }
    void SetImagePath(std::string path) { image = std::move(path); }
    void SetColor(Color c) { fill = c; }

private:
    Rect pixelRect{0, 0, 100, 100};
    Vector2 pivotValue{0.5f, 0.5f};
    float ppu = 100;
    std::shared_ptr<Texture2D> textureRef;
    std::optional<Vector2> texSize;
    std::string image;
    Color fill = Color::White();
};

// The world box around a local box carried through the whole chain of transforms: a rotated or
// non-uniformly scaled parent skews the box, so only its four corners give the right envelope.
Bounds TransformBounds(const Transform& t, const Bounds& local);

} // namespace engine
