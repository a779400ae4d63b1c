#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <SDL_rect.h>

#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/ui/rich_text.h"

struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace engine {

// Text through SDL_ttf in DejaVu Sans (DejaVu Sans Bold for bold runs), each run at its own size.
//
// A run is rendered once in white into a texture and tinted when drawn, for as long as it is drawn
// every frame. A run not drawn on a frame gives its texture back to a small pool, and a new run
// is written into a pooled texture big enough for it: text that changes every frame (a counter)
// costs a render and an upload a frame, but makes no texture once the pool holds a few.
class DesktopText {
public:
    static constexpr const char* REGULAR_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    static constexpr const char* BOLD_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

    explicit DesktopText(SDL_Renderer* renderer) : renderer(renderer) {}
    ~DesktopText();
    DesktopText(const DesktopText&) = delete;
    DesktopText& operator=(const DesktopText&) = delete;

    // Lays `runs` out in `box` (target pixels, y down) and draws them: lines from the top, the block
    // and each line placed by `anchor` (fractions of the free space: x from the left, y from the
    // top), run sizes times `pixelsPerUnit`, run colours times `tint`. No wrapping, no clipping.
    void Draw(const std::vector<TextRun>& runs, SDL_FRect box, Vector2 anchor, float lineSpacing, float pixelsPerUnit,
              Color tint);
    void EndFrame();
    // Textures made so far, pooled or in use.
    int texturesMade() const { return made; }

private:
    // A run's pixels are the top left width x height of its texture.
    struct Rendered {
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
        int lastUsed = 0;
    };
    struct Spare {
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
    };
    struct Line {
        std::size_t first = 0; // runs [first, last)
        std::size_t last = 0;
        float width = 0;
        float height = 0;
        float ascent = 0;
    };

    TTF_Font* Font(int pixels, bool bold);
    const Rendered* Run(const std::string& text, int pixels, bool bold);
    static int Pixels(float size, float pixelsPerUnit);
    // A texture of at least w x h, from the pool or new; null when SDL has none to give.
    SDL_Texture* Take(int w, int h);
    void Give(SDL_Texture* texture);

    SDL_Renderer* renderer = nullptr;
    std::unordered_map<int, TTF_Font*> fonts; // by pixels * 2 + bold; null: cannot be opened
    std::unordered_map<std::string, Rendered> rendered;
    std::vector<Spare> spares;
    std::vector<Line> lines;
    std::string key;
    int frame = 0;
    int made = 0;
};

} // namespace engine
