#include "engine/desktop/desktop_textures.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <filesystem>

#include "engine/content/resources.h"
#include "engine/core/log.h"
#include "engine/render/sprite.h"
#include "engine/render/texture2d.h"

namespace engine {

namespace {
// Uploads that nothing refers to any more are looked for this often, not every frame.
constexpr int SWEEP_FRAMES = 120;
} // namespace

DesktopTextures::~DesktopTextures()
{
    for (auto& [path, tex] : images)
        if (tex)
            SDL_DestroyTexture(tex);
    for (auto& [id, up] : uploads)
        if (up.texture)
            SDL_DestroyTexture(up.texture);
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
    SDL_Texture* tex = IMG_LoadTexture(renderer, file.string().c_str());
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
    if (!up.texture || up.width != w || up.height != h) {
        if (up.texture)
            SDL_DestroyTexture(up.texture);
        up.texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, w, h);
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
        for (int y = 0; y < h; ++y)
            std::memcpy(static_cast<std::uint8_t*>(dst) + static_cast<std::size_t>(y) * pitch,
                        pixels.data() + static_cast<std::size_t>(h - 1 - y) * w, static_cast<std::size_t>(w) * 4);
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

void DesktopTextures::EndFrame()
{
    if (++framesSinceSweep < SWEEP_FRAMES)
        return;
    framesSinceSweep = 0;
    for (auto it = uploads.begin(); it != uploads.end();) {
        if (it->second.source.expired()) {
            if (it->second.texture)
                SDL_DestroyTexture(it->second.texture);
            it = uploads.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace engine
