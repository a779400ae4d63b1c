#include "engine/desktop/desktop_textures.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>

#include "engine/content/resources.h"
#include "engine/core/log.h"
#include "engine/render/sprite.h"
#include "engine/render/texture2d.h"

namespace engine {

namespace {
// Uploads that nothing refers to any more, and copies not drawn for as long, are looked for this
// often, not every frame.
constexpr int SWEEP_FRAMES = 120;
// Every picture is kept in the format SDL's software renderer blends fastest (and every renderer
// takes): with RGBA byte order its blits fall to a generic loop several times slower.
constexpr Uint32 TEXTURE_FORMAT = SDL_PIXELFORMAT_ARGB8888;
} // namespace

DesktopTextures::~DesktopTextures()
{
    for (auto& [path, tex] : images)
        if (tex)
            SDL_DestroyTexture(tex);
    for (auto& [id, up] : uploads)
        if (up.texture)
            SDL_DestroyTexture(up.texture);
    for (auto& [look, bake] : bakes)
        if (bake.texture)
            SDL_DestroyTexture(bake.texture);
}

bool DesktopTextures::Look::operator==(const Look& o) const
{
    return source == o.source && SDL_RectEquals(&rect, &o.rect) && w == o.w && h == o.h &&
           tint.r == o.tint.r && tint.g == o.tint.g && tint.b == o.tint.b && tint.a == o.tint.a && flipX == o.flipX &&
           flipY == o.flipY;
}

std::size_t DesktopTextures::LookHash::operator()(const Look& l) const
{
    std::size_t h = std::hash<const void*>()(l.source);
    auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
    mix(static_cast<std::size_t>(l.rect.x) << 32 ^ static_cast<std::size_t>(static_cast<unsigned>(l.rect.y)));
    mix(static_cast<std::size_t>(l.rect.w) << 32 ^ static_cast<std::size_t>(static_cast<unsigned>(l.rect.h)));
    mix(static_cast<std::size_t>(l.w) << 32 ^ static_cast<std::size_t>(static_cast<unsigned>(l.h)));
    mix(static_cast<std::size_t>(l.tint.r) << 24 | static_cast<std::size_t>(l.tint.g) << 16 |
        static_cast<std::size_t>(l.tint.b) << 8 | l.tint.a);
    mix(static_cast<std::size_t>(l.flipX) << 1 | static_cast<std::size_t>(l.flipY));
    return h;
}

SDL_Texture* DesktopTextures::Image(const std::string& path)
{
    if (auto it = images.find(path); it != images.end())
        return it->second;
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path file = path;
    if (file.is_relative() && !fs::exists(file, ec))
        file = Resources::ContentRoot() / file;
    SDL_Texture* tex = nullptr;
    if (SDL_Surface* loaded = IMG_Load(file.string().c_str())) {
        if (SDL_Surface* converted = SDL_ConvertSurfaceFormat(loaded, TEXTURE_FORMAT, 0)) {
            tex = SDL_CreateTextureFromSurface(renderer, converted);
            SDL_FreeSurface(converted);
        }
        SDL_FreeSurface(loaded);
    }
    if (tex)
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    else
        Log::Warning("desktop: cannot load image \"" + path + "\": " + IMG_GetError());
    images[path] = tex;
    return tex;
}

SDL_Texture* DesktopTextures::Pixels(const std::shared_ptr<Texture2D>& t)
{
    if (!t)
        return nullptr;
    Uploaded& up = uploads[t->GetInstanceID()];
    up.source = t;
    if (up.version == t->version())
        return up.texture;
    up.version = t->version(); // a failed upload is not tried again until the texture changes
    const int w = t->width(), h = t->height();
    const auto& pixels = t->uploadPixels();
    if (static_cast<int>(pixels.size()) != w * h)
        return up.texture;
    if (up.texture)
        ForgetBakesOf(up.texture); // made from the old contents
    if (!up.texture || up.width != w || up.height != h) {
        if (up.texture)
            SDL_DestroyTexture(up.texture);
        up.texture = SDL_CreateTexture(renderer, TEXTURE_FORMAT, SDL_TEXTUREACCESS_STREAMING, w, h);
        if (!up.texture) {
            Log::Warning("desktop: cannot upload texture '" + t->name() + "': " + SDL_GetError());
            return nullptr;
        }
        SDL_SetTextureBlendMode(up.texture, SDL_BLENDMODE_BLEND);
        up.width = w;
        up.height = h;
    }
    SDL_SetTextureScaleMode(up.texture, t->filterMode == FilterMode::Point ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    void* dst = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(up.texture, nullptr, &dst, &pitch) == 0) {
        // Row by row: the rows turn over, and the bytes change order.
        for (int y = 0; y < h; ++y)
            SDL_ConvertPixels(w, 1, SDL_PIXELFORMAT_RGBA32, pixels.data() + static_cast<std::size_t>(h - 1 - y) * w, w * 4,
                              TEXTURE_FORMAT, static_cast<std::uint8_t*>(dst) + static_cast<std::size_t>(y) * pitch, pitch);
        SDL_UnlockTexture(up.texture);
    }
    return up.texture;
}

SDL_Texture* DesktopTextures::Of(const Sprite& s)
{
    if (s.texture())
        return Pixels(s.texture());
    if (!s.imagePath().empty())
        return Image(s.imagePath());
    return nullptr;
}

SDL_Texture* DesktopTextures::Baked(const Look& look)
{
    if (look.w <= 0 || look.h <= 0 || !look.source)
        return nullptr;
    auto [it, fresh] = bakes.try_emplace(look);
    Bake& b = it->second;
    if (fresh || (!b.texture && b.lastSeen < frame - 1))
        b.firstSeen = frame; // new, or back after a gap: a candidate again
    b.lastSeen = frame;
    // Seen on every frame from an earlier one to this.
    if (!b.texture && !b.failed && b.firstSeen < frame) {
        b.texture = MakeBake(look);
        b.failed = !b.texture;
    }
    return b.texture;
}

int DesktopTextures::bakedCount() const
{
    int n = 0;
    for (const auto& [look, bake] : bakes)
        n += bake.texture != nullptr;
    return n;
}

SDL_Texture* DesktopTextures::MakeBake(const Look& look)
{
    SDL_Texture* copy = SDL_CreateTexture(renderer, TEXTURE_FORMAT, SDL_TEXTUREACCESS_TARGET, look.w, look.h);
    if (!copy)
        return nullptr;
    // Everything the painter has set is put back: the target (the front-end's frame, maybe a
    // texture), the clip, the draw colour and blend mode, the source's blend mode and tint.
    SDL_Texture* previous = SDL_GetRenderTarget(renderer);
    SDL_Rect clip;
    SDL_RenderGetClipRect(renderer, &clip);
    const bool clipped = SDL_RenderIsClipEnabled(renderer);
    SDL_BlendMode drawBlend, sourceBlend;
    SDL_GetRenderDrawBlendMode(renderer, &drawBlend);
    SDL_GetTextureBlendMode(look.source, &sourceBlend);
    Uint8 r, g, b, a;
    SDL_GetRenderDrawColor(renderer, &r, &g, &b, &a);

    bool ok = SDL_SetRenderTarget(renderer, copy) == 0;
    if (ok) {
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
        SDL_RenderClear(renderer);
        // Scaled and tinted as a direct draw would be, but written as it comes: blending it onto
        // the frame later is then the same blend the direct draw does.
        SDL_SetTextureBlendMode(look.source, SDL_BLENDMODE_NONE);
        SDL_SetTextureColorMod(look.source, look.tint.r, look.tint.g, look.tint.b);
        SDL_SetTextureAlphaMod(look.source, look.tint.a);
        int flip = (look.flipX ? SDL_FLIP_HORIZONTAL : 0) | (look.flipY ? SDL_FLIP_VERTICAL : 0);
        ok = SDL_RenderCopyEx(renderer, look.source, &look.rect, nullptr, 0, nullptr, static_cast<SDL_RendererFlip>(flip)) == 0;
        SDL_SetTextureColorMod(look.source, 255, 255, 255);
        SDL_SetTextureAlphaMod(look.source, 255);
        SDL_SetTextureBlendMode(look.source, sourceBlend);
    }
    SDL_SetRenderTarget(renderer, previous);
    SDL_RenderSetClipRect(renderer, clipped ? &clip : nullptr);
    SDL_SetRenderDrawBlendMode(renderer, drawBlend);
    SDL_SetRenderDrawColor(renderer, r, g, b, a);
    if (!ok) {
        SDL_DestroyTexture(copy);
        return nullptr;
    }
    SDL_SetTextureBlendMode(copy, SDL_BLENDMODE_BLEND);
    return copy;
}

void DesktopTextures::ForgetBakesOf(SDL_Texture* source)
{
    for (auto it = bakes.begin(); it != bakes.end();) {
        if (it->first.source == source) {
            if (it->second.texture)
                SDL_DestroyTexture(it->second.texture);
            it = bakes.erase(it);
        } else {
            ++it;
        }
    }
}

void DesktopTextures::EndFrame()
{
    ++frame;
    if (frame % SWEEP_FRAMES != 0)
        return;
    for (auto it = uploads.begin(); it != uploads.end();) {
        if (it->second.source.expired()) {
            if (it->second.texture) {
                ForgetBakesOf(it->second.texture);
                SDL_DestroyTexture(it->second.texture);
            }
            it = uploads.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = bakes.begin(); it != bakes.end();) {
        if (it->second.lastSeen < frame - SWEEP_FRAMES) {
            if (it->second.texture)
                SDL_DestroyTexture(it->second.texture);
            it = bakes.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace engine
