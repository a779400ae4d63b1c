#pragma once

#include <vector>

#include <SDL_render.h>

#include "engine/desktop/desktop_text.h"
#include "engine/math/color.h"
#include "engine/math/rect.h"
#include "engine/ui/rich_text.h"
#include "engine/ui/ui_system.h"

namespace engine {

class DesktopTextures;
class Image;
class RawImage;

// Paints the UI over the world: every canvas's graphics in draw order (CollectUiDrawList), then
// this frame's debug labels. Units: the UI's screen rectangles have their origin at the bottom
// left; the target's at the top left.
class UiPainter {
public:
    UiPainter(SDL_Renderer* renderer, DesktopTextures& textures, int width, int height);

    void Paint();

private:
    SDL_FRect ToTarget(const Rect& screen) const;
    void DrawImage(const Image& image, const UiDrawItem& item);
    void DrawRadial(const Image& image, const Rect& screen, SDL_Texture* texture, SDL_Color color);
    void DrawRaw(const RawImage& raw, const UiDrawItem& item);
    void FillRect(const Rect& screen, SDL_Color color);

    SDL_Renderer* renderer = nullptr;
    DesktopTextures& textures;
    int width = 0;
    int height = 0;
    DesktopText text;
    std::vector<UiDrawItem> items;
    std::vector<TextRun> labelRuns;
    std::vector<SDL_Vertex> vertices;
    std::vector<float> angles;
};

} // namespace engine
