#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/content/scene_file.h"
#include "engine/core/world.h"

namespace engine {

// The scenes of <content>/build.json, {"scenes": ["Main", ...]}, in build order.
struct BuildListContent {
    std::vector<std::string> scenes;
    std::optional<ContentError> error;
};

BuildListContent ReadBuildList(const std::filesystem::path& contentRoot);

// Reads the build list into the world. Answers the error, leaving the world's list as it was.
std::optional<ContentError> LoadBuildList(World& world, const std::filesystem::path& contentRoot);

// The file a scene of that name is made from: <content>/Scenes/<name>.json, or, when there is none,
// the scene of that name in an open asset bundle (AssetBundle::FindSceneFile). None, with the reason
// in `error` ("not found" naming the content file, or a name that would leave Scenes/), otherwise.
std::optional<std::filesystem::path> FindSceneFile(const std::filesystem::path& contentRoot, const std::string& name,
                                                   ContentError* error = nullptr);

// Makes a scene from the file FindSceneFile names. A scene file that cannot be found or read is
// logged and also handed to `onError` (the runner stops on it); its scene stays empty.
SceneSource MakeSceneSource(std::filesystem::path contentRoot, std::function<void(const ContentError&)> onError = {});
// Answers whether FindSceneFile finds the scene (World::SetSceneProbe).
SceneProbe MakeSceneProbe(std::filesystem::path contentRoot);

} // namespace engine
