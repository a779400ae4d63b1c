#include "engine/desktop/sdl_color.h"
#include "engine/math/mathf.h"
#include "engine/desktop/ui_painter.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/desktop/desktop_textures.h"
#include "engine/render/sprite.h"
#include "engine/render/texture2d.h"
#include "engine/ui/debug_gui.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_types.h"

namespace engine {

UiPainter::UiPainter(SDL_Renderer* r, DesktopTextures& t, int w, int h)
    : renderer(r), textures(t), width(w), height(h), text(r)
{
}

SDL_FRect UiPainter::ToTarget(const Rect& s) const
{
    return {s.x, static_cast<float>(height) - s.y - s.height, s.width, s.height};
}

void UiPainter::FillRect(const Rect& screen, SDL_Color c)
{
    if (c.a == 0)
        return;
    SDL_FRect r = ToTarget(screen);
    // Opaque: written without blending, which SDL's software renderer does as a row fill.
    SDL_SetRenderDrawBlendMode(renderer, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
    SDL_RenderFillRectF(renderer, &r);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
}

void UiPainter::Paint()
{
    CollectUiDrawList(items);
    for (const UiDrawItem& item : items) {
        if (auto* image = dynamic_cast<const Image*>(item.graphic)) {
            DrawImage(*image, item);
        } else if (auto* raw = dynamic_cast<const RawImage*>(item.graphic)) {
            DrawRaw(*raw, item);
        } else if (auto* label = dynamic_cast<const Text*>(item.graphic)) {
            text.Draw(label->runs(), ToTarget(item.screenRect), AnchorFractions(label->alignment), label->lineSpacing,
                      item.pixelsPerUnit, item.tint);
        }
    }
    for (const DebugLabel& label : DebugGui::Labels()) {
        labelRuns.clear();
        std::size_t start = 0;
        while (true) {
            std::size_t end = label.text.find('\n', start);
            TextRun run;
            run.text = label.text.substr(start, end == std::string::npos ? std::string::npos : end - start);
            run.fontSize = static_cast<float>(label.fontSize);
            run.color = label.color;
            labelRuns.push_back(std::move(run));
            if (end == std::string::npos)
                break;
            TextRun br;
            br.lineBreak = true;
            br.fontSize = static_cast<float>(label.fontSize);
            labelRuns.push_back(br);
            start = end + 1;
        }
        SDL_FRect box = ToTarget(label.screen);
        // Top left of the rectangle, whatever its size: labels are not clipped.
        text.Draw(labelRuns, {box.x, box.y, 0, 0}, {0, 0}, 1, 1, Color::White());
    }
    text.EndFrame();
}

void UiPainter::DrawImage(const Image& image, const UiDrawItem& item)
{
    const Rect dr = image.DrawRect(item.screenRect);
    if (dr.width <= 0 || dr.height <= 0)
        return;
    const Sprite* sprite = image.sprite.get();
    const Color color = sprite ? Multiply(item.color, sprite->color()) : item.color;
    SDL_Texture* tex = sprite && sprite->hasImage() ? textures.Of(*sprite) : nullptr;
    if (sprite && sprite->hasImage() && !tex)
        return;
    const SDL_Color c = ToSdl(color);
    if (c.a == 0)
        return;
    const bool radial = image.type == ImageType::Filled && image.fillMethod != FillMethod::Horizontal &&
                        image.fillMethod != FillMethod::Vertical;
    if (radial) {
        DrawRadial(image, dr, tex, c);
        return;
    }
    if (!tex) {
        FillRect(dr, c);
        return;
    }
    int tw = 0, th = 0;
    SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
    const Rect sr = sprite->rect();
    const Rect uv = image.drawUv();
    // The part of the sprite's rect shown, in texture pixels counted from the bottom.
    float sx = sr.x + uv.x * sr.width, sy = sr.y + uv.y * sr.height;
    float sw = uv.width * sr.width, sh = uv.height * sr.height;
    SDL_Rect src{static_cast<int>(std::lround(sx)), static_cast<int>(std::lround(th - sy - sh)),
                 std::max(1, static_cast<int>(std::lround(sw))), std::max(1, static_cast<int>(std::lround(sh)))};
    SDL_FRect dst = ToTarget(dr);
    SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(tex, c.a);
    SDL_RenderCopyF(renderer, tex, &src, &dst);
}

void UiPainter::DrawRadial(const Image& image, const Rect& r, SDL_Texture* tex, SDL_Color c)
{
    const float amount = image.fillAmount();
    if (amount <= 0)
        return;
    const int origin = std::clamp(image.fillOrigin, 0, 3);
    // Centre and start direction (degrees, y up, anticlockwise positive) per method and origin:
    // a quarter turns about a corner, a half about an edge's middle, a whole about the centre.
    float cx = r.x + r.width / 2, cy = r.y + r.height / 2, start = 0, span = 360;
    switch (image.fillMethod) {
    case FillMethod::Radial90: {
        const float xs[4] = {r.x, r.x, r.x + r.width, r.x + r.width};
        const float ys[4] = {r.y, r.y + r.height, r.y + r.height, r.y};
        cx = xs[origin];
        cy = ys[origin];
        start = 90.f - 90.f * origin;
        span = 90;
        break;
    }
    case FillMethod::Radial180: {
        const float xs[4] = {cx, r.x, cx, r.x + r.width};
        const float ys[4] = {r.y, cy, r.y + r.height, cy};
        cx = xs[origin];
        cy = ys[origin];
        start = 180.f - 90.f * origin;
        span = 180;
        break;
    }
    default:
        start = -90.f - 90.f * origin;
        break;
    }
    // Clockwise fills sweep towards smaller angles; an anticlockwise one starts from the far end
    // of the same range, so both cover the same shape at a full fill.
    float from = image.fillClockwise ? start : start - span;
    float sweep = span * amount;
    float a0 = image.fillClockwise ? from - sweep : from, a1 = image.fillClockwise ? from : from + sweep;

    // The fan's rays: both ends and every corner of the rectangle between them, so each triangle's
    // outer edge lies on one side of the rectangle and the cut is exact.
    angles.clear();
    angles.push_back(a0);
    const float corners[4][2] = {{r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
    for (const auto& k : corners) {
        float dx = k[0] - cx, dy = k[1] - cy;
        if (dx == 0 && dy == 0)
            continue;
        float a = std::atan2(dy, dx) * 180 / Mathf::PI;
        while (a < a0)
            a += 360;
        while (a - 360 >= a0)
            a -= 360;
        if (a < a1)
            angles.push_back(a);
    }
    angles.push_back(a1);
    std::sort(angles.begin(), angles.end());

    int tw = 1, th = 1;
    Rect sr{0, 0, 1, 1};
    if (tex) {
        SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
        sr = image.sprite->rect();
    }
    auto vertex = [&](float x, float y) {
        float u = (x - r.x) / r.width, v = (y - r.y) / r.height;
        SDL_FPoint p{x, static_cast<float>(height) - y};
        SDL_FPoint t{(sr.x + u * sr.width) / tw, 1 - (sr.y + v * sr.height) / th};
        return SDL_Vertex{p, c, t};
    };
    auto edge = [&](float degrees) {
        float dx = std::cos(degrees * Mathf::PI / 180), dy = std::sin(degrees * Mathf::PI / 180);
        float t = 1e30f;
        if (dx > 1e-6f)
            t = std::min(t, (r.x + r.width - cx) / dx);
        else if (dx < -1e-6f)
            t = std::min(t, (r.x - cx) / dx);
        if (dy > 1e-6f)
            t = std::min(t, (r.y + r.height - cy) / dy);
        else if (dy < -1e-6f)
            t = std::min(t, (r.y - cy) / dy);
        return vertex(cx + dx * t, cy + dy * t);
    };
    vertices.clear();
    for (std::size_t i = 0; i + 1 < angles.size(); ++i) {
        if (angles[i + 1] - angles[i] < 1e-4f)
            continue;
        vertices.push_back(vertex(cx, cy));
        vertices.push_back(edge(angles[i]));
        vertices.push_back(edge(angles[i + 1]));
    }
    if (!vertices.empty())
        SDL_RenderGeometry(renderer, tex, vertices.data(), static_cast<int>(vertices.size()), nullptr, 0);
}

void UiPainter::DrawRaw(const RawImage& raw, const UiDrawItem& item)
{
    SDL_Texture* tex = nullptr;
    Rect area{0, 0, 1, 1}; // the part of the texture the uv rect is over, in texture pixels
    int tw = 0, th = 0;
    if (auto t = std::dynamic_pointer_cast<Texture2D>(raw.texture)) {
        tex = textures.Pixels(t);
    } else if (auto s = std::dynamic_pointer_cast<Sprite>(raw.texture)) {
        tex = textures.Of(*s);
        area = s->rect();
    }
    const SDL_Color c = ToSdl(item.color);
    if (!tex) {
        // Nothing to show yet (a download in flight): the tint alone, as an empty texture shows.
        if (!raw.texture)
            FillRect(item.screenRect, c);
        return;
    }
    SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
    if (!std::dynamic_pointer_cast<Sprite>(raw.texture))
        area = {0, 0, static_cast<float>(tw), static_cast<float>(th)};
    const Rect uv = raw.uvRect;
    float sx = area.x + uv.x * area.width, sy = area.y + uv.y * area.height;
    float sw = uv.width * area.width, sh = uv.height * area.height;
    SDL_FRect dst = ToTarget(item.screenRect);
    SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(tex, c.a);
    // A uv rect beyond 0..1 would repeat on a device; SDL cannot, so it is clamped to the texture.
    SDL_FRect full{sx, th - sy - sh, sw, sh};
    SDL_Rect src{static_cast<int>(std::lround(std::clamp(full.x, 0.f, static_cast<float>(tw)))),
                 static_cast<int>(std::lround(std::clamp(full.y, 0.f, static_cast<float>(th)))),
                 std::max(1, static_cast<int>(std::lround(std::min(full.w, static_cast<float>(tw))))),
                 std::max(1, static_cast<int>(std::lround(std::min(full.h, static_cast<float>(th)))))};
    SDL_RenderCopyF(renderer, tex, &src, &dst);
}

} // namespace engine
