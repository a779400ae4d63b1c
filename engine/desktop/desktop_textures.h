#pragma once

#include <memory>
#include <string>
#include <unordered_map>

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

    // Once a frame: uploads of textures nothing holds any more are freed now and then.
    void EndFrame();
    int uploadCount() const { return static_cast<int>(uploads.size()); }

private:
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
    int framesSinceSweep = 0;
};

} // namespace engine
