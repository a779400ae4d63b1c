#pragma once

#include <string>
#include <unordered_map>

#include "engine/desktop/draw_order.h"
#include "engine/math/color.h"
#include "engine/math/vector.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

class Camera;
class SpriteRenderer;
class World;

// Paints one frame of a world with an SDL renderer whose output is the logical screen
// (Screen::width() x Screen::height() pixels): the main camera's sprites in draw order, then the UI.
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
    int cachedImageCount() const { return static_cast<int>(images.size()); }

private:
    struct TargetPoint {
        float x = 0, y = 0;
    };

    TargetPoint ToTarget(Vector3 screen) const;
    void DrawSprite(const SpriteRenderer& r, const Camera& cam);
    void FillQuad(const TargetPoint (&corners)[4], Color color);

    SDL_Renderer* renderer = nullptr;
    int width = 0;
    int height = 0;
    DrawOrder order;
    std::unordered_map<std::string, SDL_Texture*> images; // null: failed, not tried again
};

} // namespace engine
