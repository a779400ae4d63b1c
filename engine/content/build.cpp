/*
 * Reads the list of scenes from build.json and turns scene names into files to load. The scene
 * source and the scene probe share FindSceneFile, so the probe accepts the names the source can
 * locate, although reading the file may still fail. Failures travel as ContentError values up to
 * the caller or the source's callback.
 */
#include "engine/content/build.h"

#include "engine/content/asset_bundle.h"
#include "engine/core/log.h"

namespace engine {

namespace fs = std::filesystem;

BuildListContent ReadBuildList(const fs::path& contentRoot)
{
    BuildListContent out;
    fs::path file = contentRoot / "build.json";
    std::string name = file.generic_string();
    ContentError error;
    auto text = ReadContentText(file, &error);
    // Either step may fail, and both write to the same error, so one test of doc covers an
    // unreadable file and broken JSON.
    auto doc = text ? ParseContentJson(*text, name, &error) : std::nullopt;
    if (!doc) {
        out.error = error;
        return out;
    }
    JsonNode scenes = doc->HasKey("scenes") ? (*doc)["scenes"] : JsonNode();
    if (!scenes.IsArray()) {
        out.error = ContentError{name, 1, "no \"scenes\" array"};
        return out;
    }
    for (int i = 0; i < scenes.Count(); ++i) {
        JsonNode s = scenes[i];
        if (!s.IsString() || s.AsString().empty()) {
            out.error = ContentError{name, 1, "scene " + s.Brief() + " is not a scene name"};
            // One bad entry voids the whole list; callers never see the scenes read before it.
            out.scenes.clear();
            return out;
        }
        out.scenes.push_back(s.AsString());
    }
    return out;
}

std::optional<ContentError> LoadBuildList(World& world, const fs::path& contentRoot)
{
    BuildListContent list = ReadBuildList(contentRoot);
    // Returning here leaves the world's current build list as it was.
    if (list.error)
        return list.error;
    world.SetBuildList(std::move(list.scenes));
    return std::nullopt;
}

std::optional<fs::path> FindSceneFile(const fs::path& contentRoot, const std::string& name, ContentError* error)
{
    // Scene names become file names: keep them inside Scenes/.
    fs::path relative(name);
    // The root directory test matters on Windows, where "/x" counts as relative.
    bool confined = !name.empty() && relative.is_relative() && !relative.has_root_directory();
    for (const auto& part : relative)
        confined = confined && part != "..";
    fs::path file = contentRoot / "Scenes" / (name + ".json");
    std::error_code ec;
    // The content's own scenes first, then the scenes of the open asset bundles.
    if (confined && fs::exists(file, ec))
        return file;
    // Names that failed the check above are still tried here, since bundles only compare them with
    // their own listed scenes.
    if (auto bundled = AssetBundle::FindSceneFile(name))
        return bundled;
    if (error)
        *error = confined ? ContentError{file.generic_string(), 0, "not found"}
                          : ContentError{name, 0, "is not a scene name inside the content folder"};
    return std::nullopt;
}

SceneSource MakeSceneSource(fs::path contentRoot, std::function<void(const ContentError&)> onError)
{
    // The function owns its root and callback, so it can outlive this call.
    return [root = std::move(contentRoot), onError = std::move(onError)](World& world, Scene& scene) {
        auto fail = [&](const ContentError& e) {
            Log::Error("Scene '" + scene.name() + "' couldn't be loaded: " + e.Text());
            if (onError)
                onError(e);
            return false;
        };
        ContentError missing;
        auto file = FindSceneFile(root, scene.name(), &missing);
        if (!file)
            return fail(missing);
        auto error = SceneFile::LoadInto(world, scene, *file);
        if (error)
            return fail(*error);
        return true;
    };
}

SceneProbe MakeSceneProbe(fs::path contentRoot)
{
    // Checks only that a file is found; its content isn't read.
    return [root = std::move(contentRoot)](const std::string& name) { return FindSceneFile(root, name).has_value(); };
}

} // namespace engine
