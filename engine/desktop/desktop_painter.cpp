#include "engine/desktop/sdl_color.h"
#include "engine/math/mathf.h"
#include "engine/desktop/desktop_painter.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_mask.h"
#include "engine/render/sprite_renderer.h"

namespace engine {

DesktopPainter::DesktopPainter(SDL_Renderer* r, int w, int h) : renderer(r), width(w), height(h), pictures(r), ui(r, pictures, w, h)
{
}

DesktopPainter::~DesktopPainter() = default;

SDL_FPoint DesktopPainter::ToTarget(Vector3 screen) const { return {screen.x, static_cast<float>(height) - screen.y}; }

SDL_FPoint DesktopPainter::Project(const Camera& cam, Vector3 world) const
{
    return ToTarget(cam.WorldToScreenPoint(world));
}

SDL_Rect DesktopPainter::TargetBox(const Camera& cam, const Bounds& b) const
{
    Vector3 mn = b.min(), mx = b.max();
    const Vector3 corners[4] = {{mn.x, mn.y, 0}, {mx.x, mn.y, 0}, {mn.x, mx.y, 0}, {mx.x, mx.y, 0}};
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (const Vector3& c : corners) {
        SDL_FPoint p = Project(cam, c);
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    // Whole pixels whose centres lie inside, as the rasteriser fills them.
    int left = static_cast<int>(std::lround(x0)), top = static_cast<int>(std::lround(y0));
    return {left, top, static_cast<int>(std::lround(x1)) - left, static_cast<int>(std::lround(y1)) - top};
}

void DesktopPainter::Paint(const World& world)
{
    Camera* cam = Camera::main();
    SDL_Color bg = cam ? ToSdl(cam->backgroundColor) : SDL_Color{0, 0, 0, 255};
    SDL_RenderSetClipRect(renderer, nullptr);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, bg.r, bg.g, bg.b, 255);
    SDL_RenderClear(renderer);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    if (cam) {
        order.Collect(world);
        for (const DrawOrder::Entry& e : order.entries()) {
            switch (e.kind) {
            case DrawOrder::Kind::Sprite:
                DrawSprite(static_cast<const SpriteRenderer&>(*e.component), *cam);
                break;
            case DrawOrder::Kind::Mesh:
                DrawMesh(static_cast<const MeshRenderer&>(*e.component), *cam);
                break;
            case DrawOrder::Kind::Line:
                DrawLine(static_cast<const LineRenderer&>(*e.component), *cam);
                break;
            case DrawOrder::Kind::Particles:
                DrawParticles(static_cast<const ParticleSystem&>(*e.component), *cam);
                break;
            }
        }
        SDL_RenderSetClipRect(renderer, nullptr);
    }
    ui.Paint();
    pictures.EndFrame();
}

void DesktopPainter::DrawSprite(const SpriteRenderer& r, const Camera& cam)
{
    if (r.maskInteraction == SpriteMaskInteraction::None) {
        DrawSpriteShape(r, cam);
        return;
    }
    // Masks clip by their bounds' rectangle, not their pictures' alpha.
    bool inside = r.maskInteraction == SpriteMaskInteraction::VisibleInsideMask;
    for (SpriteMask* mask : order.masks()) {
        if (!mask->Affects(r.sortingLayerName, r.sortingOrder))
            continue;
        SDL_Rect box = TargetBox(cam, mask->bounds());
        if (inside) {
            // NOTE: once per mask: where two masks overlap, a translucent sprite shows twice.
            if (box.w > 0 && box.h > 0) {
                SDL_RenderSetClipRect(renderer, &box);
                DrawSpriteShape(r, cam);
            }
            continue;
        }
        // Outside one mask: the four bands around it. Only the first mask that applies counts.
        const SDL_Rect bands[4] = {{0, 0, width, box.y},
                                   {0, box.y + box.h, width, height - box.y - box.h},
                                   {0, box.y, box.x, box.h},
                                   {box.x + box.w, box.y, width - box.x - box.w, box.h}};
        for (const SDL_Rect& band : bands)
            if (band.w > 0 && band.h > 0) {
                SDL_RenderSetClipRect(renderer, &band);
                DrawSpriteShape(r, cam);
            }
        SDL_RenderSetClipRect(renderer, nullptr);
        return;
    }
    SDL_RenderSetClipRect(renderer, nullptr);
    if (!inside)
        DrawSpriteShape(r, cam); // no mask applies: nothing hides it
}

void DesktopPainter::DrawSpriteShape(const SpriteRenderer& r, const Camera& cam)
{
    const Sprite& s = *r.sprite;
    const Transform& t = r.transform();
    Bounds local = s.bounds();
    // A flip mirrors about the pivot: the rectangle's centre moves to the other side of it.
    Vector3 centre{r.flipX ? -local.center.x : local.center.x, r.flipY ? -local.center.y : local.center.y, 0};
    Vector3 e = local.extents;
    auto project = [&](float x, float y) { return Project(cam, t.TransformPoint({x, y, 0})); };
    const SDL_FPoint corners[4] = {project(centre.x - e.x, centre.y - e.y), project(centre.x + e.x, centre.y - e.y),
                                   project(centre.x - e.x, centre.y + e.y), project(centre.x + e.x, centre.y + e.y)};
    const SDL_Color tint = ToSdl(Multiply(r.color, s.color()));
    if (tint.a == 0)
        return;

    if (!s.hasImage()) {
        SDL_Vertex v[4];
        for (int i = 0; i < 4; ++i)
            v[i] = {corners[i], tint, {0, 0}};
        // Bottom-left, bottom-right, top-left, top-right: two triangles sharing the diagonal, so a
        // turned or skewed rectangle is filled exactly.
        static const int QUAD[6] = {0, 1, 2, 1, 3, 2};
        SDL_RenderGeometry(renderer, nullptr, v, 4, QUAD, 6);
        return;
    }
    SDL_Texture* tex = pictures.Of(s);
    if (!tex)
        return;
    int tw = 0, th = 0;
    SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
    // Sprite rects count rows from the bottom of the image, SDL from the top.
    Rect pr = s.rect();
    SDL_Rect src{static_cast<int>(std::lround(pr.x)), static_cast<int>(std::lround(th - pr.y - pr.height)),
                 static_cast<int>(std::lround(pr.width)), static_cast<int>(std::lround(pr.height))};

    // The transform may turn, scale and mirror; RenderCopyEx takes a size, an angle and flips.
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
    SDL_FPoint mid = project(centre.x, centre.y);
    SDL_FRect dst{mid.x - w / 2, mid.y - h / 2, w, h};
    SDL_SetTextureColorMod(tex, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(tex, tint.a);
    SDL_RenderCopyExF(renderer, tex, &src, &dst, angle * Mathf::Rad2Deg, nullptr, static_cast<SDL_RendererFlip>(flip));
}

void DesktopPainter::DrawMesh(const MeshRenderer& r, const Camera& cam)
{
    const Mesh& mesh = *r.object()->GetComponent<MeshFilter>()->sharedMesh;
    const Material* mat = r.sharedMaterial.get();
    const Transform& t = r.transform();
    const auto& verts = mesh.vertices();
    const auto& uv = mesh.uv();
    const auto& tris = mesh.triangles();
    SDL_Texture* tex = mat ? pictures.Pixels(mat->mainTexture) : nullptr;
    const SDL_Color col = ToSdl(mat ? mat->color : Color::White());
    Vector2 scale = mat ? mat->mainTextureScale : Vector2{1, 1};
    Vector2 offset = mat ? mat->mainTextureOffset : Vector2{0, 0};
    vertices.clear();
    // NOTE: SDL clamps texture coordinates to the edge; a repeating texture that scrolls is moved
    // back by whole repeats per triangle, which is exact unless a triangle straddles a seam.
    for (std::size_t i = 0; i + 2 < tris.size(); i += 3) {
        SDL_Vertex v[3];
        float du = 1e30f, dv = 1e30f;
        for (int k = 0; k < 3; ++k) {
            int idx = tris[i + k];
            Vector2 tc = uv.empty() ? Vector2{0, 0} : uv[static_cast<std::size_t>(idx)];
            tc = {tc.x * scale.x + offset.x, tc.y * scale.y + offset.y};
            v[k] = {Project(cam, t.TransformPoint(verts[static_cast<std::size_t>(idx)])), col, {tc.x, tc.y}};
            du = std::min(du, std::floor(tc.x));
            dv = std::min(dv, std::floor(tc.y));
        }
        for (SDL_Vertex& vx : v) {
            vx.tex_coord.x -= du;
            // Texture v runs up from the bottom row; SDL's from the top.
            vx.tex_coord.y = 1 - (vx.tex_coord.y - dv);
            vertices.push_back(vx);
        }
    }
    if (!vertices.empty())
        SDL_RenderGeometry(renderer, tex, vertices.data(), static_cast<int>(vertices.size()), nullptr, 0);
}

void DesktopPainter::DrawLine(const LineRenderer& l, const Camera& cam)
{
    const int n = l.positionCount();
    const int segments = l.loop ? n : n - 1;
    vertices.clear();
    indices.clear();
    for (int i = 0; i < segments; ++i) {
        int j = (i + 1) % n;
        Vector3 a = l.WorldPosition(i), b = l.WorldPosition(j);
        float dx = b.x - a.x, dy = b.y - a.y, len = std::sqrt(dx * dx + dy * dy);
        if (len <= 0)
            continue;
        // Width and colour run along the points, first to last.
        float ta = n > 1 ? static_cast<float>(i) / (n - 1) : 0, tb = n > 1 ? static_cast<float>(j) / (n - 1) : 0;
        float wa = (l.startWidth + (l.endWidth - l.startWidth) * ta) * l.widthMultiplier / 2;
        float wb = (l.startWidth + (l.endWidth - l.startWidth) * tb) * l.widthMultiplier / 2;
        Vector3 nrm{-dy / len, dx / len, 0};
        SDL_Color ca = ToSdl(Color::Lerp(l.startColor, l.endColor, ta));
        SDL_Color cb = ToSdl(Color::Lerp(l.startColor, l.endColor, tb));
        int base = static_cast<int>(vertices.size());
        vertices.push_back({Project(cam, a - nrm * wa), ca, {0, 0}});
        vertices.push_back({Project(cam, b - nrm * wb), cb, {0, 0}});
        vertices.push_back({Project(cam, a + nrm * wa), ca, {0, 0}});
        vertices.push_back({Project(cam, b + nrm * wb), cb, {0, 0}});
        for (int k : {0, 1, 2, 1, 3, 2})
            indices.push_back(base + k);
    }
    if (!indices.empty())
        SDL_RenderGeometry(renderer, nullptr, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                           static_cast<int>(indices.size()));
}

void DesktopPainter::DrawParticles(const ParticleSystem& p, const Camera& cam)
{
    const Transform& t = p.transform();
    const bool local = p.simulationSpace == ParticleSystemSimulationSpace::Local;
    vertices.clear();
    indices.clear();
    for (const Particle& q : p.particles()) {
        Vector3 c = local ? t.TransformPoint(q.position) : q.position;
        float h = q.size / 2;
        SDL_Color col = ToSdl(q.color);
        int base = static_cast<int>(vertices.size());
        vertices.push_back({Project(cam, {c.x - h, c.y - h, c.z}), col, {0, 0}});
        vertices.push_back({Project(cam, {c.x + h, c.y - h, c.z}), col, {0, 0}});
        vertices.push_back({Project(cam, {c.x - h, c.y + h, c.z}), col, {0, 0}});
        vertices.push_back({Project(cam, {c.x + h, c.y + h, c.z}), col, {0, 0}});
        for (int k : {0, 1, 2, 1, 3, 2})
            indices.push_back(base + k);
    }
    if (!indices.empty())
        SDL_RenderGeometry(renderer, nullptr, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                           static_cast<int>(indices.size()));
}

} // namespace engine
