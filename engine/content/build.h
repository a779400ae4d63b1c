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

// Makes a scene from <content>/Scenes/<name>.json, or, when there is none, from the scene of that
// name in an open asset bundle (AssetBundle::FindSceneFile). A scene file that cannot be read is logged and
// also handed to `onError` (the runner stops on it); its scene stays empty.
SceneSource MakeSceneSource(std::filesystem::path contentRoot, std::function<void(const ContentError&)> onError = {});

} // namespace engine
