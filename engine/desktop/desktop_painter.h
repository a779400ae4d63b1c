#pragma once

#include <vector>

#include <SDL_render.h>

#include "engine/desktop/desktop_textures.h"
#include "engine/desktop/draw_order.h"
#include "engine/desktop/ui_painter.h"
#include "engine/math/color.h"
#include "engine/math/rect.h"
#include "engine/math/vector.h"

namespace engine {

class Camera;
class LineRenderer;
class MeshRenderer;
class ParticleSystem;
class SpriteRenderer;
class World;

// Paints one frame of a world with an SDL renderer whose output is the logical screen
// (Screen::width() x Screen::height() pixels): the main camera's view in draw order, then the UI.
//
// Sprites that follow one another in draw order and share a texture go to SDL as one
// SDL_RenderGeometry batch; the draw order itself never changes, so a sprite of another texture in
// between ends the batch. Sprites wholly off the target are not drawn at all (their pictures not
// even loaded). An untextured sprite that lands as an upright rectangle is filled as a rectangle,
// without blending when it is opaque: on SDL's software renderer that is a row fill, several times
// cheaper than rasterising and blending two triangles, and the rooms are mostly such rectangles.
//
// On SDL's software renderer (machines without a GPU) an upright picture is a rectangle copy of
// exactly the pixels whose centres it covers, and once it has shown alike on two frames running it
// is drawn from a copy at its size and tint (DesktopTextures::Baked): those copies batch as above.
//
// Units: the engine's screen points have their origin at the bottom left, SDL's at the top left;
// ToTarget() is the one place that flips.
class DesktopPainter {
public:
    DesktopPainter(SDL_Renderer* renderer, int width, int height);
    ~DesktopPainter();
    DesktopPainter(const DesktopPainter&) = delete;
    DesktopPainter& operator=(const DesktopPainter&) = delete;

    void Paint(const World& world);

    DesktopTextures& textures() { return pictures; }

private:

    // A sprite as it lands on the target: its corners in the order bottom left, bottom right, top
    // left, top right of the picture, with their texture coordinates and the tint, and the texture
    // (null for a plain rectangle).
    struct Quad {
        SDL_Vertex v[4];
        SDL_Texture* texture = nullptr;
    };

    SDL_FPoint ToTarget(Vector3 screen) const;
    SDL_FPoint Project(const Camera& cam, Vector3 world) const;
    void DrawSprite(const SpriteRenderer& r, const Camera& cam);
    // False when the sprite shows nothing: fully transparent, off the target, or its picture missing.
    bool MakeQuad(const SpriteRenderer& r, const Camera& cam, Quad& q);
    // Adds the quad to the batch, or fills it; anything drawn another way must Flush() first.
    void Put(const Quad& q);
    void Append(const Quad& q, SDL_BlendMode blend);
    void Flush();
    // How an upright textured quad covering `box` shows its picture; false when it cannot be drawn
    // from a copy (an exact quarter turn).
    bool LookOf(const Quad& q, const SDL_Rect& box, DesktopTextures::Look& look) const;
    void DrawMesh(const MeshRenderer& r, const Camera& cam);
    void DrawLine(const LineRenderer& l, const Camera& cam);
    void DrawParticles(const ParticleSystem& p, const Camera& cam);
    // The box around a world-space box as it lands on the target (the camera may be turned).
    SDL_Rect TargetBox(const Camera& cam, const Bounds& world) const;

    SDL_Renderer* renderer = nullptr;
    int width = 0;
    int height = 0;
    DrawOrder order;
    DesktopTextures pictures;
    UiPainter ui;
    // Geometry buffers, kept between frames.
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    // The batch being gathered: quads of one texture (or none) and one blend mode.
    std::vector<SDL_Vertex> batchVertices;
    std::vector<int> batchIndices;
    SDL_Texture* batchTexture = nullptr;
    SDL_BlendMode batchBlend = SDL_BLENDMODE_BLEND;
    // SDL's software renderer: upright pictures are drawn from copies at their size and tint.
    bool software = false;
};

} // namespace engine
