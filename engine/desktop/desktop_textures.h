#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>

#include <SDL_pixels.h>
#include <SDL_rect.h>

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

class Sprite;
class Texture2D;

// The SDL textures of the pictures a frame shows: image files by path, and Texture2D pixels,
// uploaded again whenever the texture's version has moved. Owned textures go with this cache.
class DesktopTextures {
public:
    explicit DesktopTextures(SDL_Renderer* renderer) : renderer(renderer) {}
    ~DesktopTextures();
    DesktopTextures(const DesktopTextures&) = delete;
    DesktopTextures& operator=(const DesktopTextures&) = delete;

    // An image file, by path as the sprite names it (relative paths are tried as given, then under
    // the content folder). A file that cannot be read is reported once and gives null after.
    SDL_Texture* Image(const std::string& path);
    // The texture's pixels (its rows turned over: SDL keeps the top row first).
    SDL_Texture* Pixels(const std::shared_ptr<Texture2D>& texture);
    // A sprite's picture: its texture's pixels when it has one (game code may have painted them),
    // else its image file; null for a plain sprite.
    SDL_Texture* Of(const Sprite& sprite);

    // How an upright picture lands on the target: a source rectangle of a texture shown at w x h
    // whole pixels, tinted, maybe mirrored.
    struct Look {
        SDL_Texture* source = nullptr;
        SDL_Rect rect{};
        int w = 0;
        int h = 0;
        SDL_Color tint{255, 255, 255, 255};
        bool flipX = false;
        bool flipY = false;
        bool operator==(const Look& o) const;
    };
    // On SDL's software renderer a picture drawn scaled or tinted costs five to ten times one drawn
    // as it is: a generic loop on every pixel, and a linear scale goes through two temporary
    // surfaces each time. A look that showed on the frame before is drawn from a copy made once at
    // its size and tint (answered here, drawn 1:1 untinted); null until then, and for looks that
    // change every frame (a zoom, a pulsing tint), which would otherwise make a texture a frame.
    // Copies unused for a while, and those of a texture uploaded again, are freed.
    SDL_Texture* Baked(const Look& look);
    int bakedCount() const;

    // Once a frame: uploads of textures nothing holds any more, and copies not drawn lately, are
    // freed now and then.
    void EndFrame();
    int uploadCount() const { return static_cast<int>(uploads.size()); }

private:
    struct LookHash {
        std::size_t operator()(const Look& l) const;
    };
    struct Bake {
        SDL_Texture* texture = nullptr; // null while only a candidate, or when it could not be made
        int firstSeen = 0;
        int lastSeen = 0;
        bool failed = false;
    };

    SDL_Texture* MakeBake(const Look& look);
    void ForgetBakesOf(SDL_Texture* source);

    struct Uploaded {
        SDL_Texture* texture = nullptr;
        std::weak_ptr<Texture2D> source;
        int version = -1;
        int width = 0;
        int height = 0;
    };

    SDL_Renderer* renderer = nullptr;
    std::unordered_map<std::string, SDL_Texture*> images; // null: failed, not tried again
    std::unordered_map<int, Uploaded> uploads;            // by the texture's instance id
    std::unordered_map<Look, Bake, LookHash> bakes;
    int frame = 0;
};

} // namespace engine
