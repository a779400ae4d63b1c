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

    SDL_FPoint ToTarget(Vector3 screen) const;
    SDL_FPoint Project(const Camera& cam, Vector3 world) const;
    void DrawSprite(const SpriteRenderer& r, const Camera& cam);
    void DrawSpriteShape(const SpriteRenderer& r, const Camera& cam);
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
};

} // namespace engine
