#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/async.h"

namespace engine {

class SceneObject;
class World;

enum class LoadSceneMode { Single, Additive };

class Scene {
public:
    const std::string& name() const { return sceneName; }
    int buildIndex() const { return index; }
    int handle() const { return handleId; }
    bool isLoaded() const { return loaded; }
    // Every root object in order, inactive ones included.
    std::vector<SceneObject*> GetRootGameObjects() const;
    int rootCount() const { return static_cast<int>(roots.size()); }
    bool isPersistent() const { return persistent; }

private:
    friend class World;
    friend class SceneObject;
    friend class Transform;

    std::string sceneName;
    int index = -1;
    int handleId = 0;
    bool loaded = false;
    bool persistent = false;
    bool unloading = false;
    std::vector<std::unique_ptr<SceneObject>> roots;
};

// A scene load or unload in progress.
class SceneOperation : public AsyncOperation {
public:
    std::string sceneName;
    Scene* scene = nullptr; // the scene once it exists
};

// Fills a new scene with its objects. The content layer supplies it; answers false (after logging
// why) when the scene cannot be made.
using SceneSource = std::function<bool(World&, Scene&)>;
// Whether the source has a scene of that name, asked before a load so that a switch to a scene that
// does not exist can be refused while the current one still stands. Cheap: no scene is made.
using SceneProbe = std::function<bool(const std::string& name)>;

} // namespace engine
