#include "engine/desktop/desktop_painter.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/content/resources.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"

namespace engine {

namespace {

std::uint8_t Byte(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }

SDL_Color ToSdl(Color c) { return {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)}; }

Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

constexpr float RAD_TO_DEG = 57.29577951308232f;

} // namespace

DesktopPainter::DesktopPainter(SDL_Renderer* r, int w, int h) : renderer(r), width(w), height(h) {}

DesktopPainter::~DesktopPainter()
{
    for (auto& [path, tex] : images)
        if (tex)
            SDL_DestroyTexture(tex);
}

DesktopPainter::TargetPoint DesktopPainter::ToTarget(Vector3 screen) const
{
    return {screen.x, static_cast<float>(height) - screen.y};
}

SDL_Texture* DesktopPainter::ImageTexture(const std::string& path)
{
    if (auto it = images.find(path); it != images.end())
        return it->second;
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path file = path;
    if (file.is_relative() && !fs::exists(file, ec))
        file = Resources::ContentRoot() / file;
    SDL_Texture* tex = IMG_LoadTexture(renderer, file.string().c_str());
    if (tex)
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    else
        Log::Warning("desktop: cannot load image \"" + path + "\": " + IMG_GetError());
    images[path] = tex;
    return tex;
}

void DesktopPainter::Paint(const World& world)
{
    Camera* cam = Camera::main();
    SDL_Color bg = cam ? ToSdl(cam->backgroundColor) : SDL_Color{0, 0, 0, 255};
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, bg.r, bg.g, bg.b, 255);
    SDL_RenderClear(renderer);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    if (cam) {
        order.Collect(world);
        for (SpriteRenderer* r : order.renderers())
            DrawSprite(*r, *cam);
    }
}

void DesktopPainter::FillQuad(const TargetPoint (&c)[4], Color color)
{
    SDL_Color col = ToSdl(color);
    if (col.a == 0)
        return;
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = {{c[i].x, c[i].y}, col, {0, 0}};
    // Corners in the order bottom-left, bottom-right, top-left, top-right: two triangles that
    // share the diagonal, so a rotated or skewed rectangle is filled exactly.
    static const int INDICES[6] = {0, 1, 2, 1, 3, 2};
    SDL_RenderGeometry(renderer, nullptr, v, 4, INDICES, 6);
}

void DesktopPainter::DrawSprite(const SpriteRenderer& r, const Camera& cam)
{
    const Sprite& s = *r.sprite;
    const Transform& t = r.transform();
    Bounds local = s.bounds();
    // A flip mirrors about the pivot: the rectangle's centre moves to the other side of it.
    Vector3 centre{r.flipX ? -local.center.x : local.center.x, r.flipY ? -local.center.y : local.center.y, 0};
    Vector3 e = local.extents;
    auto project = [&](float x, float y) { return ToTarget(cam.WorldToScreenPoint(t.TransformPoint({x, y, 0}))); };
    TargetPoint corners[4] = {project(centre.x - e.x, centre.y - e.y), project(centre.x + e.x, centre.y - e.y),
                              project(centre.x - e.x, centre.y + e.y), project(centre.x + e.x, centre.y + e.y)};
    Color tint = Multiply(r.color, s.color());

    if (!s.hasImage()) {
        FillQuad(corners, tint);
        return;
    }
    SDL_Texture* tex = nullptr;
    if (!s.imagePath().empty())
        tex = ImageTexture(s.imagePath());
    if (!tex)
        return;

    int tw = 0, th = 0;
    SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
    // Sprite rects count rows from the bottom of the image, SDL from the top.
    Rect pr = s.rect();
    SDL_Rect src{static_cast<int>(std::lround(pr.x)), static_cast<int>(std::lround(th - pr.y - pr.height)),
                 static_cast<int>(std::lround(pr.width)), static_cast<int>(std::lround(pr.height))};

    // The transform may rotate, scale and mirror; RenderCopyEx takes a size, an angle and flips.
    // u and w are where the sprite's local x and y axes land on the target.
    float ux = corners[1].x - corners[0].x, uy = corners[1].y - corners[0].y;
    float wx = corners[2].x - corners[0].x, wy = corners[2].y - corners[0].y;
    float w = std::sqrt(ux * ux + uy * uy), h = std::sqrt(wx * wx + wy * wy);
    if (w < 0.01f || h < 0.01f)
        return;
    float angle = std::atan2(uy, ux);
    // The picture's up after turning it by `angle` is (sin, -cos) on a y-down target; local y
    // pointing the other way means the transform mirrors it (a negative scale).
    bool mirrored = wx * std::sin(angle) - wy * std::cos(angle) < 0;
    int flip = SDL_FLIP_NONE;
    if (r.flipX)
        flip ^= SDL_FLIP_HORIZONTAL;
    if (r.flipY != mirrored)
        flip ^= SDL_FLIP_VERTICAL;
    TargetPoint mid = project(centre.x, centre.y);
    SDL_FRect dst{mid.x - w / 2, mid.y - h / 2, w, h};
    SDL_Color c = ToSdl(tint);
    SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(tex, c.a);
    SDL_RenderCopyExF(renderer, tex, &src, &dst, angle * RAD_TO_DEG, nullptr, static_cast<SDL_RendererFlip>(flip));
}

} // namespace engine
