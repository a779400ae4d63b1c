#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <SDL_render.h>

#include "engine/desktop/draw_order.h"
#include "engine/math/color.h"
#include "engine/math/rect.h"
#include "engine/math/vector.h"

namespace engine {

class Camera;
class LineRenderer;
class MeshRenderer;
class ParticleSystem;
class Sprite;
class SpriteRenderer;
class Texture2D;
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

    // Textures of image files, by path as the sprite names it (relative paths are tried as given,
    // then under the content folder). A file that cannot be read is reported once and draws nothing.
    SDL_Texture* ImageTexture(const std::string& path);
    // The texture's pixels, uploaded again whenever its version has moved.
    SDL_Texture* PixelTexture(const std::shared_ptr<Texture2D>& texture);

private:
    struct Uploaded {
        SDL_Texture* texture = nullptr;
        std::weak_ptr<Texture2D> source; // the upload goes when the texture does
        int version = -1;
        int width = 0;
        int height = 0;
    };

    SDL_FPoint ToTarget(Vector3 screen) const;
    SDL_FPoint Project(const Camera& cam, Vector3 world) const;
    void DrawSprite(const SpriteRenderer& r, const Camera& cam);
    void DrawSpriteShape(const SpriteRenderer& r, const Camera& cam);
    void DrawMesh(const MeshRenderer& r, const Camera& cam);
    void DrawLine(const LineRenderer& l, const Camera& cam);
    void DrawParticles(const ParticleSystem& p, const Camera& cam);
    SDL_Texture* SpriteTexture(const Sprite& s);
    // The box around a world-space box as it lands on the target (the camera may be turned).
    SDL_Rect TargetBox(const Camera& cam, const Bounds& world) const;
    void ForgetLostTextures();

    SDL_Renderer* renderer = nullptr;
    int width = 0;
    int height = 0;
    DrawOrder order;
    std::unordered_map<std::string, SDL_Texture*> images; // null: failed, not tried again
    std::unordered_map<int, Uploaded> uploads;            // by the texture's instance id
    int framesSinceSweep = 0;
    // Geometry buffers, kept between frames.
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
};

} // namespace engine
