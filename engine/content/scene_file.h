#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/json.h"
#include "engine/core/scene_object.h"
#include "engine/io/content_file.h"

namespace engine {

class Scene;
class World;

// The trees of one scene or template file, built outside every scene: every field and reference
// is set, no hook has run.
struct SceneFileContent {
    std::vector<std::unique_ptr<SceneObject>> roots; // in file order
    std::optional<ContentError> error;               // set when the file could not be read at all
    int problems = 0;                                // parts skipped, one log line each

    bool ok() const { return !error; }
};

// Scene and template files:
//   {"objects": [{"id": 1, "name": "Root", "tag": "Player", "layer": "Layer_8" or 8, "active": true,
//     "transform": {"position": [x, y, z], "rotation": [x, y, z, w] or "euler": [x, y, z], "scale": [x, y, z]},
//     "components": [{"type": "BoxCollider2D", "id": 2, "enabled": true, "size": [1, 1]}],
//     "children": [...]}]}
// A template holds one object, under "object" or as the only element of "objects". Ids are local to
// the file; {"ref": id} names an object or a component of the same file, {"asset": "path"} an asset.
// What cannot be used (an unknown type or field, a value of the wrong type, a reference to a missing
// id) is logged with the file and the object's path and left out; the rest loads.
class SceneFile {
public:
    // `file` names the text in log lines and errors. Without a resolver, assets come from Resources.
    static SceneFileContent Parse(std::string_view text, const std::string& file, AssetResolver assets = {});
    static SceneFileContent Read(const std::filesystem::path& path, AssetResolver assets = {});

    // Reads the file and puts its trees into the scene; the creation hooks run in file order, once
    // every object of the file is in place. Answers the error when nothing could be loaded.
    static std::optional<ContentError> LoadInto(World& world, Scene& scene, const std::filesystem::path& path,
                                                AssetResolver assets = {});

    // A template: its root stays out of every scene, so its objects never get hooks.
    static std::shared_ptr<Template> ParseTemplate(std::string_view text, const std::string& file,
                                                   ContentError* error = nullptr, AssetResolver assets = {});
    static std::shared_ptr<Template> ReadTemplate(const std::filesystem::path& path, ContentError* error = nullptr,
                                                  AssetResolver assets = {});

    // Nesting deeper than this is left out (a damaged file must not exhaust the stack).
    static constexpr int MAX_DEPTH = 128;
};

} // namespace engine
