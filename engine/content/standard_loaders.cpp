#include "engine/content/standard_loaders.h"

#include "engine/animation/animator.h"
#include "engine/animation/playable_director.h"
#include "engine/audio/audio.h"
#include "engine/content/resources.h"
#include "engine/content/scene_file.h"
#include "engine/core/log.h"
#include "engine/render/render_extras.h"

namespace engine {

namespace {

std::shared_ptr<Asset> Named(std::shared_ptr<Asset> a, const std::string& assetPath)
{
    if (a) {
        a->SetPath(assetPath);
        a->SetName(std::filesystem::path(assetPath).filename().string());
    }
    return a;
}

std::optional<std::string> Text(const std::filesystem::path& file)
{
    ContentError e;
    auto text = ReadContentText(file, &e);
    if (!text)
        Log::Warning(e.Text());
    return text;
}

} // namespace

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
    RegisterRenderLoaders();
}

} // namespace engine
