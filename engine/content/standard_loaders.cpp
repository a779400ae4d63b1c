/*
 * Teaches Resources to read sound, animation, picture, mesh, material and video files.
 * RegisterStandardLoaders hands over one loader per kind; Resources later picks one by the wanted
 * kind and the file's extension and caches what it makes. A loader that needs another file, such
 * as a sprite its texture, asks Resources again and so shares the cache. Failure is a null result,
 * which Resources passes on without caching it, so the next request tries the file again.
 */
#include "engine/content/standard_loaders.h"

#include "engine/animation/animator.h"
#include "engine/animation/playable_director.h"
#include "engine/audio/audio.h"
#include "engine/content/resources.h"
#include "engine/core/log.h"
#include "engine/io/content_file.h"
#include "engine/render/mesh.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_mesh.h"
#include "engine/render/texture2d.h"
#include "engine/render/video_player.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// Resources fills in a path and name only where they are empty, so what is set here stays. The
// name is the last part of the asked path, with an extension if it was asked by one: "Sounds/Hit"
// gives "Hit", "Sounds/Hit.wav" gives "Hit.wav". A null asset passes through, so callers need no
// check of their own.
std::shared_ptr<Asset> Named(std::shared_ptr<Asset> a, const std::string& assetPath)
{
    if (a) {
        a->SetPath(assetPath);
        a->SetName(std::filesystem::path(assetPath).filename().string());
    }
    return a;
}

std::optional<std::string> Text(const fs::path& file)
{
    ContentError e;
    auto text = ReadContentText(file, &e);
    if (!text)
        Log::Warning(e.Text());
    return text;
}

// Parsers name what they make by the file, for their log lines; the asset goes by its stem.
std::shared_ptr<Asset> NamedByStem(std::shared_ptr<Asset> asset, const fs::path& file)
{
    if (asset)
        asset->SetName(file.stem().string());
    return asset;
}

std::shared_ptr<Sprite> WholeImage(const std::shared_ptr<Texture2D>& texture, const fs::path& image)
{
    float w = static_cast<float>(texture->width()), h = static_cast<float>(texture->height());
    auto sprite = Sprite::Create(texture, {0, 0, w, h});
    sprite->SetImagePath(image.generic_string());
    return sprite;
}

// NOTE: the texture comes through the cache, so every sprite cut from one image shares one
// texture: a painted pixel shows in all of them, as an atlas on a device behaves.
std::shared_ptr<Texture2D> ImageBeside(const fs::path& folder, const std::string& name)
{
    // The name goes through the confinement check of LoadFrom, so an image is named in the folder
    // or below it; "../Shared/a.png" gives null. The cast keeps a null as null.
    return std::dynamic_pointer_cast<Texture2D>(Resources::LoadFrom(folder, name, typeid(Texture2D)));
}

// Makes a sprite in one of three ways, tried in this order: "texture" gives a new blank picture,
// no "image" gives a plain coloured rectangle, and otherwise the image beside the file is used,
// whole or in part. pivot and pixelsPerUnit count for all three.
std::shared_ptr<Asset> LoadSpriteFile(const fs::path& file)
{
    auto text = Text(file);
    if (!text)
        return nullptr;
    const std::string name = file.generic_string();
    ContentError error;
    auto j = ParseContentJson(*text, name, &error);
    if (!j) {
        Log::Warning(error.Text());
        return nullptr;
    }
    if (!j->IsObject()) {
        Log::Warning(name + ": a sprite file holds one JSON object");
        return nullptr;
    }
    FieldContext ctx;
    // Reads an optional key into a variable that already holds its default. A missing key is
    // silent, a wrong type is logged, and neither stops the load by itself. The variable's type
    // picks the reader.
    auto read = [&](const char* key, auto& member) {
        if (j->HasKey(key) && !FieldTraits<std::decay_t<decltype(member)>>::Read((*j)[key], member, ctx))
            Log::Warning(name + ": \"" + key + "\" has the wrong type; default kept");
    };
    Vector2 pivot{0.5f, 0.5f};
    float ppu = 100;
    read("pivot", pivot);
    read("pixelsPerUnit", ppu);
    std::string image;
    read("image", image);
    // A blank picture of its own to paint on at run time: {"texture": [width, height]}, filled with
    // "color" (clear by default).
    if (j->HasKey("texture")) {
        Vector2 size{0, 0};
        read("texture", size);
        // Written as a negated test so that NaN, for which each comparison is false, is refused
        // too. It also bounds the casts to int below, which cut fractions: 64.9 by 32 makes 64 by
        // 32 pixels, while a width of 0.5 is refused.
        if (!(size.x >= 1 && size.y >= 1 && size.x <= Texture2D::MAX_SIZE && size.y <= Texture2D::MAX_SIZE)) {
            Log::Warning(name + ": \"texture\" needs a width and height of 1 to " + std::to_string(Texture2D::MAX_SIZE) +
                         " pixels");
            return nullptr;
        }
        auto texture = std::make_shared<Texture2D>(static_cast<int>(size.x), static_cast<int>(size.y));
        texture->SetName(file.stem().string());
        Color fill{0, 0, 0, 0};
        read("color", fill);
        texture->SetPixels32(std::vector<Color32>(static_cast<size_t>(texture->width()) * static_cast<size_t>(texture->height()),
                                                  Color32::From(fill)));
        texture->Apply();
        return Sprite::Create(texture, {0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())},
                              pivot, ppu);
    }
    if (image.empty()) {
        Color color = Color::White();
        Vector2 size{1, 1};
        read("color", color);
        read("size", size);
        return Sprite::CreateRectangle(size, color, pivot, ppu);
    }
    auto texture = ImageBeside(file.parent_path(), image);
    if (!texture) {
        Log::Warning(name + ": its image \"" + image + "\" cannot be used");
        return nullptr;
    }
    // The whole image unless "rect" cuts out a part. The texture has to be loaded first because
    // its size is the default.
    Rect rect{0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
    read("rect", rect);
    auto sprite = Sprite::Create(texture, rect, pivot, ppu);
    if (sprite)
        sprite->SetImagePath((file.parent_path() / image).generic_string());
    return sprite;
}

// {"sprite": "Cape.svg", "mesh": "Cape.mesh"}, both beside the file; the mesh may be left out.
std::shared_ptr<Asset> LoadSpriteMeshFile(const fs::path& file)
{
    auto text = Text(file);
    if (!text)
        return nullptr;
    const std::string name = file.generic_string();
    ContentError error;
    auto j = ParseContentJson(*text, name, &error);
    if (!j) {
        Log::Warning(error.Text());
        return nullptr;
    }
    JsonNode spriteName = j->IsObject() ? (*j)["sprite"] : JsonNode();
    if (!spriteName.IsString()) {
        Log::Warning(name + ": a sprite mesh file needs {\"sprite\": \"picture beside it\"}");
        return nullptr;
    }
    auto made = std::make_shared<SpriteMesh>();
    made->sprite = std::dynamic_pointer_cast<Sprite>(Resources::LoadFrom(file.parent_path(), spriteName.AsString(), typeid(Sprite)));
    if (!made->sprite) {
        Log::Warning(name + ": its sprite \"" + spriteName.AsString() + "\" cannot be used");
        return nullptr;
    }
    // Three cases: a name that loads, a name or value that cannot be used, which is logged, and no
    // key, which is silent. The sprite is required but the mesh is not, so made->mesh may be null
    // in the asset returned.
    if (JsonNode meshName = (*j)["mesh"]; meshName.IsString()) {
        made->mesh = std::dynamic_pointer_cast<Mesh>(Resources::LoadFrom(file.parent_path(), meshName.AsString(), typeid(Mesh)));
        if (!made->mesh)
            Log::Warning(name + ": its mesh \"" + meshName.AsString() + "\" cannot be used; shown without one");
    } else if ((*j).HasKey("mesh")) {
        Log::Warning(name + ": \"mesh\" names no file; shown without one");
    }
    return NamedByStem(made, file);
}

} // namespace

// A second call replaces the loaders in place instead of adding more, because RegisterLoader looks
// for the kind first. The built-in Template and TextAsset loaders are registered before these, so
// an untyped request tries them first.
void RegisterStandardLoaders()
{
    Resources::RegisterLoader(typeid(AudioClip), {".wav", ".clip"}, [](const std::filesystem::path& file, const std::string& path) {
        if (file.extension() == ".wav")
            return Named(AudioClip::FromFile(file.string()), path);
        auto text = Text(file);
        if (!text)
            return std::shared_ptr<Asset>{};
        ContentError e;
        auto j = ParseContentJson(*text, file.string(), &e);
        // Broken JSON, a missing length and a length that is no number all end in the same
        // warning.
        JsonNode length = j ? (*j)["length"] : JsonNode();
        if (!length.IsNumber()) {
            Log::Warning(file.string() + ": a clip file needs {\"length\": seconds}");
            return std::shared_ptr<Asset>{};
        }
        return Named(AudioClip::WithLength(path, length.AsFloat()), path);
    });
    Resources::RegisterLoader(typeid(AnimatorController), {".controller"}, [](const std::filesystem::path& file, const std::string& path) {
        auto text = Text(file);
        return text ? Named(AnimatorController::FromJson(*text, path), path) : nullptr;
    });
    Resources::RegisterLoader(typeid(TimelineAsset), {".playable"}, [](const std::filesystem::path& file, const std::string& path) {
        auto text = Text(file);
        return text ? Named(TimelineAsset::FromJson(*text, path), path) : nullptr;
    });

    // Sprites first: an untyped load of an image means the picture, not its pixels.
    Resources::RegisterLoader(typeid(Sprite), {".png", ".jpg", ".jpeg", ".svg", ".sprite"},
                              [](const fs::path& file, const std::string&) -> std::shared_ptr<Asset> {
                                  if (file.extension() == ".sprite")
                                      return LoadSpriteFile(file);
                                  // Asks for this same file again as a Texture2D. That is no loop,
                                  // since Resources keys its cache and its set of running loads by
                                  // kind and file.
                                  auto texture = ImageBeside(file.parent_path(), file.filename().string());
                                  return texture ? WholeImage(texture, file) : nullptr;
                              });
    Resources::RegisterLoader(typeid(Texture2D), {".png", ".jpg", ".jpeg", ".svg"},
                              [](const fs::path& file, const std::string&) -> std::shared_ptr<Asset> {
                                  return Texture2D::FromFile(file.string());
                              });
    Resources::RegisterLoader(typeid(Mesh), {".mesh"}, [](const fs::path& file, const std::string&) -> std::shared_ptr<Asset> {
        auto text = Text(file);
        return text ? NamedByStem(Mesh::FromJson(*text, file.generic_string()), file) : nullptr;
    });
    Resources::RegisterLoader(typeid(Material), {".mat"},
                              [](const fs::path& file, const std::string&) -> std::shared_ptr<Asset> {
                                  auto text = Text(file);
                                  if (!text)
                                      return nullptr;
                                  // Assets named in a material are looked up under Resources/,
                                  // then the content root, then the open bundles, not beside the
                                  // file as a sprite's image is.
                                  auto material = Material::FromJson(*text, file.generic_string(), Resources::ResolveAsset);
                                  return NamedByStem(material, file);
                              });
    // Registered after Sprite, so an untyped request for "Cape" with both Cape.svg and
    // Cape.spritemesh in the folder gives the plain sprite.
    Resources::RegisterLoader(typeid(SpriteMesh), {".spritemesh"}, [](const fs::path& file, const std::string&) {
        return LoadSpriteMeshFile(file);
    });
    Resources::RegisterLoader(typeid(VideoClip), {".mp4", ".m4v", ".mov", ".video"},
                              [](const fs::path& file, const std::string&) -> std::shared_ptr<Asset> {
                                  return VideoClip::FromFile(file.string());
                              });
}

} // namespace engine
