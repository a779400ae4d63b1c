// Scenes: the build list, loading and unloading (at once, at the end of the frame, or next frame),
// the active scene.
#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

// Keeps the list of loaded scenes and the active one among them, and turns load and unload
// requests into changes to that list. A plain load runs at once outside a frame and is queued
// inside one; async requests wait in pending lists until ProcessSceneOperations carries them out,
// unloads first. All paths end in DoLoadScene and DoUnloadScene, which keep the active scene
// pointer from outliving its scene. Build indices are just positions in the list of names.
std::vector<SceneObject*> Scene::GetRootGameObjects() const
{
    std::vector<SceneObject*> out;
    for (auto& r : roots)
        if (!r->isDestroyed())
            out.push_back(r.get());
    return out;
}

bool World::IsSceneInBuild(std::string_view name) const { return BuildIndexOf(name) >= 0; }

int World::BuildIndexOf(std::string_view name) const
{
    // If a name is listed twice the lower index wins. A scene that isn't listed gets -1, which
    // CreateScene and DoLoadScene store as its index.
    for (size_t i = 0; i < buildNames.size(); ++i)
        if (buildNames[i] == name)
            return static_cast<int>(i);
    return -1;
}

std::string World::ResolveSceneName(int buildIndex) const
{
    // An index out of range gives an empty name, which the callers taking an index report as not
    // in the build.
    if (buildIndex < 0 || buildIndex >= static_cast<int>(buildNames.size()))
        return {};
    return buildNames[static_cast<size_t>(buildIndex)];
}

Scene& World::CreateScene(const std::string& name)
{
    auto s = std::make_unique<Scene>();
    s->sceneName = name;
    s->index = BuildIndexOf(name);
    s->handleId = nextSceneHandle++;
    s->loaded = true;
    // The reference stays good as the list grows, because the vector moves the owning pointers and
    // not the scenes.
    Scene& ref = *s;
    scenes.push_back(std::move(s));
    if (!activeScene)
        activeScene = &ref;
    return ref;
}

Scene* World::DoLoadScene(const std::string& name, LoadSceneMode mode)
{
    // Checked before anything is unloaded, so a load without a source leaves the current scenes as
    // they are.
    if (!sceneSource) {
        Log::Error("Scene '" + name + "' couldn't be loaded: no scene source");
        return nullptr;
    }
    auto s = std::make_unique<Scene>();
    s->sceneName = name;
    s->index = BuildIndexOf(name);
    s->handleId = nextSceneHandle++;
    Scene& scene = *s;
    if (mode == LoadSceneMode::Single) {
        // DoUnloadScene erases from `scenes`, so the loop runs over a copy of the pointers. The
        // new scene isn't in the list yet and so isn't unloaded with the old ones.
        std::vector<Scene*> old;
        for (auto& x : scenes)
            old.push_back(x.get());
        for (Scene* x : old)
            DoUnloadScene(*x);
    }
    scenes.push_back(std::move(s));
    scene.loaded = true;
    // Active before its creation hooks run: a scene's first objects ask for the active scene's name
    // (the navigator's history) and make objects of their own in it.
    if (mode == LoadSceneMode::Single || !activeScene)
        activeScene = &scene;
    if (!sceneSource(*this, scene)) {
        // Keep what loaded; the source has said why it stopped.
    }
    // A scene comes back even when the source reports failure; null means only that there was no
    // source.
    return &scene;
}

void World::DoUnloadScene(Scene& scene)
{
    if (scene.persistent)
        return;
    scene.unloading = true;
    // The trees are torn down while the scene is still in the list and marked loaded, so destroy
    // hooks can still look it up. Their memory goes with the scene at the erase below.
    for (auto& r : scene.roots)
        if (!r->destroyed)
            DestroyTree(*r);
    scene.loaded = false;
    // Cleared before the erase so it can't dangle. With A, B and C loaded and B active, unloading
    // B makes A active; unloading the last scene leaves none.
    if (activeScene == &scene)
        activeScene = nullptr;
    auto it = std::find_if(scenes.begin(), scenes.end(), [&](const auto& p) { return p.get() == &scene; });
    if (it != scenes.end())
        scenes.erase(it);
    if (!activeScene && !scenes.empty())
        activeScene = scenes.front().get();
}

void World::LoadScene(const std::string& name, LoadSceneMode mode)
{
    // Loading now could free objects whose hooks are still running, so the request is only
    // recorded. It has no operation to complete, hence the null.
    if (inFrame) {
        deferredLoads.push_back({name, mode, nullptr});
        return;
    }
    DoLoadScene(name, mode);
}

void World::LoadScene(int buildIndex, LoadSceneMode mode)
{
    std::string name = ResolveSceneName(buildIndex);
    if (name.empty()) {
        Log::Error("Scene with build index " + std::to_string(buildIndex) + " couldn't be loaded: not in the build");
        return;
    }
    // Passing through the overload by name applies the same in-frame queueing.
    LoadScene(name, mode);
}

std::shared_ptr<SceneOperation> World::LoadSceneAsync(const std::string& name, LoadSceneMode mode)
{
    auto op = std::make_shared<SceneOperation>();
    op->sceneName = name;
    op->SetProgress(0.9f);
    // The queue shares the operation with the caller, so the load goes ahead even if the caller
    // drops its pointer.
    pendingLoads.push_back({name, mode, op});
    return op;
}

std::shared_ptr<SceneOperation> World::LoadSceneAsync(int buildIndex, LoadSceneMode mode)
{
    std::string name = ResolveSceneName(buildIndex);
    if (name.empty()) {
        Log::Error("Scene with build index " + std::to_string(buildIndex) + " couldn't be loaded: not in the build");
        return nullptr;
    }
    return LoadSceneAsync(name, mode);
}

std::shared_ptr<SceneOperation> World::UnloadSceneAsync(Scene* scene)
{
    if (!scene || scene->persistent || !scene->loaded)
        return nullptr;
    auto op = std::make_shared<SceneOperation>();
    op->sceneName = scene->sceneName;
    op->scene = scene;
    // The two lists are parallel: entry i of one belongs to entry i of the other, so they must be
    // pushed and cleared together.
    pendingUnloads.push_back(op);
    unloadTargets.push_back(scene);
    return op;
}

std::shared_ptr<SceneOperation> World::UnloadSceneAsync(const std::string& name)
{
    return UnloadSceneAsync(GetSceneByName(name));
}

void World::ProcessSceneOperations()
{
    // The lists are moved out first, so requests made by hooks during this pass wait for the next
    // call instead of changing the lists being walked.
    auto loads = std::move(pendingLoads);
    pendingLoads.clear();
    auto unloads = std::move(pendingUnloads);
    pendingUnloads.clear();
    auto targets = std::move(unloadTargets);
    unloadTargets.clear();
    for (size_t i = 0; i < unloads.size(); ++i) {
        Scene* target = targets[i];
        // The target may have gone since the request, for example through a single-mode load or a
        // second unload request. The pointer is only compared here, and the operation completes
        // either way.
        bool stillThere = std::any_of(scenes.begin(), scenes.end(), [&](const auto& p) { return p.get() == target; });
        if (stillThere)
            DoUnloadScene(*target);
        // Cleared before completion, so nobody who reacts to it is handed a scene that has been
        // freed.
        unloads[i]->scene = nullptr;
        unloads[i]->Complete();
    }
    for (auto& l : loads) {
        // The operation completes even when the load returns null, so completion alone doesn't
        // prove that a scene was loaded.
        l.op->scene = DoLoadScene(l.name, l.mode);
        l.op->Complete();
    }
}

bool World::SetActiveScene(Scene* scene)
{
    // The persistent scene can't be made active, so objects created without a parent don't land in
    // it by default.
    if (!scene || !scene->loaded || scene->persistent)
        return false;
    activeScene = scene;
    return true;
}

Scene* World::GetSceneByName(std::string_view name) const
{
    // Among loaded scenes of the same name the earliest in the list wins. The persistent scene
    // isn't searched.
    for (auto& s : scenes)
        if (s->sceneName == name && s->loaded)
            return s.get();
    return nullptr;
}

int World::sceneCount() const { return static_cast<int>(scenes.size()); }

Scene* World::GetSceneAt(int index) const
{
    // Valid indices run from 0 to sceneCount() - 1 and leave out the persistent scene. They shift
    // when an earlier scene is unloaded.
    if (index < 0 || index >= static_cast<int>(scenes.size()))
        return nullptr;
    return scenes[static_cast<size_t>(index)].get();
}

std::vector<Scene*> World::loadedScenes() const
{
    std::vector<Scene*> out;
    for (auto& s : scenes)
        out.push_back(s.get());
    out.push_back(persistent.get());
    return out;
}

std::shared_ptr<AsyncOperation> World::UnloadUnusedAssets()
{
    // The hook does its work within this call, so the returned operation is already complete and
    // waiting on it is only a formality.
    if (unusedAssetsHook)
        unusedAssetsHook();
    auto op = std::make_shared<AsyncOperation>();
    op->Complete();
    return op;
}

} // namespace engine
