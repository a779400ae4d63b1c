#include "engine/desktop/sdl_color.h"
#include "engine/desktop/desktop_painter.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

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
    SDL_RendererInfo info;
    software = SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) &&
               (info.flags & SDL_RENDERER_TARGETTEXTURE);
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
            if (e.kind == DrawOrder::Kind::Sprite) {
                DrawSprite(static_cast<const SpriteRenderer&>(*e.component), *cam);
                continue;
            }
            Flush();
            switch (e.kind) {
            case DrawOrder::Kind::Mesh:
                DrawMesh(static_cast<const MeshRenderer&>(*e.component), *cam);
                break;
            case DrawOrder::Kind::Line:
                DrawLine(static_cast<const LineRenderer&>(*e.component), *cam);
                break;
            case DrawOrder::Kind::Particles:
                DrawParticles(static_cast<const ParticleSystem&>(*e.component), *cam);
                break;
            case DrawOrder::Kind::Sprite:
                break;
            }
        }
        Flush();
        SDL_RenderSetClipRect(renderer, nullptr);
    }
    ui.Paint();
    pictures.EndFrame();
}

void DesktopPainter::DrawSprite(const SpriteRenderer& r, const Camera& cam)
{
    Quad q;
    if (r.maskInteraction == SpriteMaskInteraction::None) {
        if (MakeQuad(r, cam, q))
            Put(q);
        return;
    }
    // Clipped sprites go alone, each under its clip rectangle.
    Flush();
    if (!MakeQuad(r, cam, q))
        return;
    auto drawClipped = [&](const SDL_Rect& clip) {
        SDL_RenderSetClipRect(renderer, &clip);
        Put(q);
        Flush();
    };
    // Masks clip by their bounds' rectangle, not their pictures' alpha.
    bool inside = r.maskInteraction == SpriteMaskInteraction::VisibleInsideMask;
    for (SpriteMask* mask : order.masks()) {
        if (!mask->Affects(r.sortingLayerName, r.sortingOrder))
            continue;
        SDL_Rect box = TargetBox(cam, mask->bounds());
        if (inside) {
            // NOTE: once per mask: where two masks overlap, a translucent sprite shows twice.
            if (box.w > 0 && box.h > 0)
                drawClipped(box);
            continue;
        }
        // Outside one mask: the four bands around it. Only the first mask that applies counts.
        const SDL_Rect bands[4] = {{0, 0, width, box.y},
                                   {0, box.y + box.h, width, height - box.y - box.h},
                                   {0, box.y, box.x, box.h},
                                   {box.x + box.w, box.y, width - box.x - box.w, box.h}};
        for (const SDL_Rect& band : bands)
            if (band.w > 0 && band.h > 0)
                drawClipped(band);
        SDL_RenderSetClipRect(renderer, nullptr);
        return;
    }
    SDL_RenderSetClipRect(renderer, nullptr);
    if (!inside) {
        Put(q); // no mask applies: nothing hides it
        Flush();
    }
}

bool DesktopPainter::MakeQuad(const SpriteRenderer& r, const Camera& cam, Quad& q)
{
    const Sprite& s = *r.sprite;
    const SDL_Color tint = ToSdl(Multiply(r.color, s.color()));
    if (tint.a == 0)
        return false;
    const Transform& t = r.transform();
    Bounds local = s.bounds();
    // A flip mirrors about the pivot: the rectangle's centre moves to the other side of it.
    Vector3 centre{r.flipX ? -local.center.x : local.center.x, r.flipY ? -local.center.y : local.center.y, 0};
    Vector3 e = local.extents;
    auto project = [&](float x, float y) { return Project(cam, t.TransformPoint({x, y, 0})); };
    const SDL_FPoint corners[4] = {project(centre.x - e.x, centre.y - e.y), project(centre.x + e.x, centre.y - e.y),
                                   project(centre.x - e.x, centre.y + e.y), project(centre.x + e.x, centre.y + e.y)};
    float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (const SDL_FPoint& c : corners) {
        x0 = std::min(x0, c.x);
        x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y);
        y1 = std::max(y1, c.y);
    }
    // NaN corners (a degenerate camera or transform) fail these too.
    if (!(x1 > 0 && y1 > 0 && x0 < static_cast<float>(width) && y0 < static_cast<float>(height)))
        return false;

    // Texture coordinates of the bottom left and top right of the picture, in SDL's terms (0 at the
    // top). Sprite rects count rows from the bottom of the image, in whole pixels.
    float u0 = 0, u1 = 0, vBottom = 0, vTop = 0;
    q.texture = nullptr;
    if (s.hasImage()) {
        q.texture = pictures.Of(s);
        if (!q.texture)
            return false;
        int tw = 0, th = 0;
        SDL_QueryTexture(q.texture, nullptr, nullptr, &tw, &th);
        if (tw <= 0 || th <= 0)
            return false;
        Rect pr = s.rect();
        float left = std::round(pr.x), bottom = std::round(pr.y);
        float right = left + std::round(pr.width), top = bottom + std::round(pr.height);
        u0 = left / static_cast<float>(tw);
        u1 = right / static_cast<float>(tw);
        vBottom = 1 - bottom / static_cast<float>(th);
        vTop = 1 - top / static_cast<float>(th);
        if (r.flipX)
            std::swap(u0, u1);
        if (r.flipY)
            std::swap(vBottom, vTop);
    }
    q.v[0] = {corners[0], tint, {u0, vBottom}};
    q.v[1] = {corners[1], tint, {u1, vBottom}};
    q.v[2] = {corners[2], tint, {u0, vTop}};
    q.v[3] = {corners[3], tint, {u1, vTop}};
    return true;
}

namespace {

// The whole pixels an upright quad covers: those whose centres lie inside, as the rasteriser fills
// them. False when the quad is turned or skewed, even slightly: upright means every corner is a
// corner of the box around them.
bool UprightBox(const SDL_Vertex (&v)[4], SDL_Rect& box)
{
    float x0 = std::min(v[0].position.x, v[3].position.x), x1 = std::max(v[0].position.x, v[3].position.x);
    float y0 = std::min(v[0].position.y, v[3].position.y), y1 = std::max(v[0].position.y, v[3].position.y);
    for (const SDL_Vertex& c : v)
        if ((c.position.x != x0 && c.position.x != x1) || (c.position.y != y0 && c.position.y != y1))
            return false;
    int left = static_cast<int>(std::lround(x0)), top = static_cast<int>(std::lround(y0));
    box = {left, top, static_cast<int>(std::lround(x1)) - left, static_cast<int>(std::lround(y1)) - top};
    return true;
}

} // namespace

bool DesktopPainter::LookOf(const Quad& q, const SDL_Rect& box, DesktopTextures::Look& look) const
{
    // The picture's left edge must stand upright on the target (not an exact quarter turn).
    if (q.v[0].position.x != q.v[2].position.x)
        return false;
    int tw = 0, th = 0;
    SDL_QueryTexture(q.texture, nullptr, nullptr, &tw, &th);
    // Texture coordinates at the target's left and right, top and bottom edges.
    bool leftFirst = q.v[0].position.x < q.v[1].position.x, topFirst = q.v[2].position.y < q.v[0].position.y;
    float uLeft = q.v[leftFirst ? 0 : 1].tex_coord.x, uRight = q.v[leftFirst ? 1 : 0].tex_coord.x;
    float vTop = q.v[topFirst ? 2 : 0].tex_coord.y, vBottom = q.v[topFirst ? 0 : 2].tex_coord.y;
    look.source = q.texture;
    look.rect = {static_cast<int>(std::lround(std::min(uLeft, uRight) * static_cast<float>(tw))),
                 static_cast<int>(std::lround(std::min(vTop, vBottom) * static_cast<float>(th))),
                 static_cast<int>(std::lround(std::fabs(uRight - uLeft) * static_cast<float>(tw))),
                 static_cast<int>(std::lround(std::fabs(vBottom - vTop) * static_cast<float>(th)))};
    look.w = box.w;
    look.h = box.h;
    look.tint = q.v[0].color;
    look.flipX = uLeft > uRight;
    look.flipY = vTop > vBottom;
    return look.rect.w > 0 && look.rect.h > 0;
}

void DesktopPainter::Put(const Quad& q)
{
    const SDL_Color tint = q.v[0].color;
    SDL_Rect box;
    const bool upright = UprightBox(q.v, box);
    if (upright && (box.w <= 0 || box.h <= 0))
        return; // no pixel centre inside
    if (!q.texture && upright) {
        Flush();
        if (tint.a == 255)
            SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer, tint.r, tint.g, tint.b, tint.a);
        SDL_RenderFillRect(renderer, &box);
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        return;
    }
    DesktopTextures::Look look;
    if (q.texture && upright && software && LookOf(q, box, look)) {
        SDL_Texture* baked = pictures.Baked(look);
        if (!baked) {
            // As a rectangle copy of exactly the box's pixels. (SDL's software renderer turns an
            // upright textured pair of triangles into a copy too, but a scaled one a row and a
            // column off.)
            Flush();
            SDL_SetTextureColorMod(q.texture, tint.r, tint.g, tint.b);
            SDL_SetTextureAlphaMod(q.texture, tint.a);
            int flip = (look.flipX ? SDL_FLIP_HORIZONTAL : 0) | (look.flipY ? SDL_FLIP_VERTICAL : 0);
            SDL_RenderCopyEx(renderer, q.texture, &look.rect, &box, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
            SDL_SetTextureColorMod(q.texture, 255, 255, 255);
            SDL_SetTextureAlphaMod(q.texture, 255);
            return;
        }
        // The copy is already at its size and tint, and the right way round: drawn 1:1.
        const SDL_Color white{255, 255, 255, 255};
        const float l = static_cast<float>(box.x), t = static_cast<float>(box.y);
        const float r = static_cast<float>(box.x + box.w), b = static_cast<float>(box.y + box.h);
        Quad copy;
        copy.texture = baked;
        copy.v[0] = {{l, b}, white, {0, 1}};
        copy.v[1] = {{r, b}, white, {1, 1}};
        copy.v[2] = {{l, t}, white, {0, 0}};
        copy.v[3] = {{r, t}, white, {1, 0}};
        Append(copy, SDL_BLENDMODE_BLEND);
        return;
    }
    // An opaque plain colour overwrites what is under it: no blending needed.
    Append(q, q.texture || tint.a < 255 ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
}

void DesktopPainter::Append(const Quad& q, SDL_BlendMode blend)
{
    if (!batchIndices.empty() && (q.texture != batchTexture || blend != batchBlend))
        Flush();
    batchTexture = q.texture;
    batchBlend = blend;
    int base = static_cast<int>(batchVertices.size());
    batchVertices.insert(batchVertices.end(), std::begin(q.v), std::end(q.v));
    // Bottom-left, bottom-right, top-left, top-right: two triangles sharing the diagonal, so a
    // turned or skewed rectangle is filled exactly. SDL's software renderer draws an upright pair
    // in this order as one rectangle copy.
    for (int k : {0, 1, 2, 1, 3, 2})
        batchIndices.push_back(base + k);
}

void DesktopPainter::Flush()
{
    if (batchIndices.empty())
        return;
    if (batchTexture) {
        // The tint is in the vertices; the UI tints shared textures by their modulation.
        SDL_SetTextureColorMod(batchTexture, 255, 255, 255);
        SDL_SetTextureAlphaMod(batchTexture, 255);
    } else {
        SDL_SetRenderDrawBlendMode(renderer, batchBlend);
    }
    SDL_RenderGeometry(renderer, batchTexture, batchVertices.data(), static_cast<int>(batchVertices.size()),
                       batchIndices.data(), static_cast<int>(batchIndices.size()));
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    batchVertices.clear();
    batchIndices.clear();
}

namespace {

// One corner of a triangle being cut at texture seams: where it lands on the screen and where it
// samples the texture, in repeats (not yet wrapped).
struct SeamCorner {
    SDL_FPoint at;
    float u, v;
};

// At most a triangle cut by the four sides of one repeat: seven corners.
constexpr int MAX_PIECE = 8;
// A triangle spanning more repeats than this a side is drawn whole, shifted as one piece: cutting
// it would cost more than the stretched stripes are worth.
constexpr int MAX_REPEATS = 64;

// The part of `in` on the side of the line coordinate == limit that `keepAbove` names.
int ClipPiece(const SeamCorner* in, int n, SeamCorner* out, bool alongU, float limit, bool keepAbove)
{
    int m = 0;
    for (int i = 0; i < n; ++i) {
        const SeamCorner& a = in[i];
        const SeamCorner& b = in[(i + 1) % n];
        float ca = alongU ? a.u : a.v, cb = alongU ? b.u : b.v;
        bool ina = keepAbove ? ca >= limit : ca <= limit;
        bool inb = keepAbove ? cb >= limit : cb <= limit;
        if (ina && m < MAX_PIECE)
            out[m++] = a;
        if (ina != inb && m < MAX_PIECE) {
            float t = (limit - ca) / (cb - ca);
            out[m++] = {{a.at.x + (b.at.x - a.at.x) * t, a.at.y + (b.at.y - a.at.y) * t}, a.u + (b.u - a.u) * t,
                        a.v + (b.v - a.v) * t};
        }
    }
    return m;
}

} // namespace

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
    // NOTE: SDL clamps texture coordinates to the edge, so a repeating texture is drawn one repeat
    // at a time: a triangle spanning several (a scrolled belt's stripes) is cut at every whole u and
    // v into pieces, each shifted back into 0..1. Screen positions are interpolated linearly along
    // the cuts, which is exact for the orthographic cameras here.
    const int triangleCount = static_cast<int>(tris.size() / 3);
    for (int i = 0; i < triangleCount; ++i) {
        SeamCorner corner[3];
        float u0 = 1e30f, u1 = -1e30f, v0 = 1e30f, v1 = -1e30f;
        for (int k = 0; k < 3; ++k) {
            int idx = tris[static_cast<std::size_t>(i) * 3 + static_cast<std::size_t>(k)];
            Vector2 tc = uv.empty() ? Vector2{0, 0} : uv[static_cast<std::size_t>(idx)];
            tc = {tc.x * scale.x + offset.x, tc.y * scale.y + offset.y};
            corner[k] = {Project(cam, t.TransformPoint(verts[static_cast<std::size_t>(idx)])), tc.x, tc.y};
            u0 = std::min(u0, tc.x);
            u1 = std::max(u1, tc.x);
            v0 = std::min(v0, tc.y);
            v1 = std::max(v1, tc.y);
        }
        if (!std::isfinite(u0) || !std::isfinite(u1) || !std::isfinite(v0) || !std::isfinite(v1))
            continue;
        // The repeats the triangle touches: [firstU, lastU] x [firstV, lastV]; a triangle ending on a
        // whole number does not reach into the next repeat.
        const float firstU = std::floor(u0), firstV = std::floor(v0);
        const float lastU = std::max(firstU, std::ceil(u1) - 1), lastV = std::max(firstV, std::ceil(v1) - 1);
        const bool cut = lastU - firstU < MAX_REPEATS && lastV - firstV < MAX_REPEATS;
        auto emit = [&](const SeamCorner* piece, int n, float du, float dv) {
            for (int k = 1; k + 1 < n; ++k)
                for (const SeamCorner* c : {&piece[0], &piece[k], &piece[k + 1]})
                    // Texture v runs up from the bottom row; SDL's from the top.
                    vertices.push_back({c->at, col, {c->u - du, 1 - (c->v - dv)}});
        };
        if (!cut || (firstU == lastU && firstV == lastV)) {
            emit(corner, 3, firstU, firstV);
            continue;
        }
        for (float cu = firstU; cu <= lastU; ++cu) {
            SeamCorner a[MAX_PIECE], b[MAX_PIECE];
            int n = ClipPiece(corner, 3, a, true, cu, true);
            n = ClipPiece(a, n, b, true, cu + 1, false);
            for (float cv = firstV; cv <= lastV && n >= 3; ++cv) {
                SeamCorner c[MAX_PIECE], d[MAX_PIECE];
                int m = ClipPiece(b, n, c, false, cv, true);
                m = ClipPiece(c, m, d, false, cv + 1, false);
                if (m >= 3)
                    emit(d, m, cu, cv);
            }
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
