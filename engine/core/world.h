#pragma once

#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/async.h"
#include "engine/core/component.h"
#include "engine/core/routine_scheduler.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"

namespace engine {

class Template;

enum class FramePhase { Start, Input, Draw, End };

// The running game: scenes, the frame loop, time, routines. One exists at a time (World::Current()).
class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World& Current();
    static World* TryCurrent();

    // ---- frame loop
    // Runs one frame with the given frame time (the fixed one of the runner and tests by default).
    void Step();
    void Step(float dt);
    void RunFrames(int frames);
    void SetFixedDeltaTime(float dt) { fixedDelta = dt; }
    float fixedDeltaTime() const { return fixedDelta; }
    bool isInFrame() const { return inFrame; }
    int AddFrameHook(FramePhase phase, std::function<void()> hook);
    void RemoveFrameHook(int id);
    void SetApplicationPause(bool paused);

    // ---- objects
    // A new live object: a root of the active scene, or a child of `parent`.
    SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr);
    SceneObject* CreateObjectIn(Scene& scene, std::string name);
    // Puts trees made outside every scene (by a loader or a builder) into a scene as roots, then runs
    // their creation hooks, in order, once all of them are in place.
    void AttachRoots(Scene& scene, std::vector<std::unique_ptr<SceneObject>> trees);
    void Destroy(SceneObject* obj);
    void Destroy(Component* c);
    void DestroyImmediate(SceneObject* obj);
    void DestroyImmediate(Component* c);
    void DontDestroyOnLoad(SceneObject* obj);

    // Deep copy of a live object or a template; references inside the copy point into the copy.
    SceneObject* Instantiate(const SceneObject& original, SceneObject* parent = nullptr);
    SceneObject* Instantiate(const SceneObject& original, Vector3 position, Quaternion rotation,
                             SceneObject* parent = nullptr);
    SceneObject* Instantiate(const Template& t, SceneObject* parent = nullptr);
    SceneObject* Instantiate(const Template& t, Vector3 position, Quaternion rotation, SceneObject* parent = nullptr);
    // Copy made outside every scene, with no hooks run (a template from a template, for loaders).
    std::unique_ptr<SceneObject> CloneDetached(const SceneObject& original);
    // The name a copy gets; an empty suffix keeps the original's name.
    void SetCloneSuffix(std::string suffix) { cloneSuffix = std::move(suffix); }

    // ---- finding
    SceneObject* Find(std::string_view nameOrPath) const; // active objects only
    SceneObject* FindWithTag(std::string_view tag) const;
    std::vector<SceneObject*> FindGameObjectsWithTag(std::string_view tag) const;
    template <class T> T* FindObjectOfType(Inactive inactive = Inactive::Exclude) const;
    template <class T> std::vector<T*> FindObjectsOfType(Inactive inactive = Inactive::Exclude) const;
    void ForEachLiveObject(const std::function<void(SceneObject&)>& fn) const;

    // ---- scenes
    void SetSceneSource(SceneSource source) { sceneSource = std::move(source); }
    // Without a probe every name counts as loadable (scenes built in code, tests).
    void SetSceneProbe(SceneProbe probe) { sceneProbe = std::move(probe); }
    bool CanLoadScene(const std::string& name) const { return !sceneProbe || sceneProbe(name); }
    void SetBuildList(std::vector<std::string> scenes) { buildNames = std::move(scenes); }
    const std::vector<std::string>& buildList() const { return buildNames; }
    bool IsSceneInBuild(std::string_view name) const;
    int BuildIndexOf(std::string_view name) const;
    // Immediate outside a frame; inside one it happens at the end of the frame.
    void LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    void LoadScene(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
    // Done at the start of the next frame; progress 0.9 until then.
    std::shared_ptr<SceneOperation> LoadSceneAsync(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    std::shared_ptr<SceneOperation> LoadSceneAsync(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
    std::shared_ptr<SceneOperation> UnloadSceneAsync(Scene* scene);
    std::shared_ptr<SceneOperation> UnloadSceneAsync(const std::string& name);
    // An empty scene, loaded at once (tests, builders).
    Scene& CreateScene(const std::string& name);
    Scene* GetActiveScene() const { return activeScene; }
    bool SetActiveScene(Scene* scene);
    Scene* GetSceneByName(std::string_view name) const;
    int sceneCount() const;
    Scene* GetSceneAt(int index) const;
    Scene& persistentScene() { return *persistent; }
    // Loaded scenes in load order, the persistent one last.
    std::vector<Scene*> loadedScenes() const;
    // Forgets assets nothing references any more (hook for the content layer).
    std::shared_ptr<AsyncOperation> UnloadUnusedAssets();
    void SetUnusedAssetsHook(std::function<void()> hook) { unusedAssetsHook = std::move(hook); }

    // Whether a routine started by a component still runs.
    bool IsRoutineRunning(RoutineHandle handle) const { return routines.IsRunning(handle); }

private:
    friend struct WorldAccess; // the object model's calls in (engine/core/access.h)

    struct Hook {
        int id;
        std::function<void()> fn;
        bool removed = false; // removed while a phase was walked; compacted after the walk
    };
    struct PendingLoad {
        std::string name;
        LoadSceneMode mode;
        std::shared_ptr<SceneOperation> op;
    };

    RoutineScheduler& Routines() { return routines; }
    void OnActivated(SceneObject& root); // root went active in the hierarchy
    void OnDeactivated(SceneObject& root);
    void EnableComponent(Component& c);
    void DisableComponent(Component& c);
    void OnComponentAdded(Component& c);
    // Runs a hook, logging (not throwing) what escapes it.
    template <class F>
    void Guard(Component& c, const char* hook, F&& fn)
    {
        try {
            fn();
        } catch (const std::exception& e) {
            LogHookException(c, hook, e.what());
        } catch (...) {
            LogHookException(c, hook, nullptr);
        }
    }
    static void LogHookException(Component& c, const char* hook, const char* what);

    void RunPhase(FramePhase phase);
    void RunUpdates(std::uint8_t hook);
    void CompactHooks();
    void RunCreation(SceneObject& root);
    SceneObject* PlaceLive(std::unique_ptr<SceneObject> tree, SceneObject* parent);
    void RemoveFromUpdates(Component& c);
    void InsertUpdate(Component& c);
    void CompactUpdates();
    void FlushDestroys();
    void DestroyTree(SceneObject& obj);
    void DetachAndFree(SceneObject& obj);
    Scene* DoLoadScene(const std::string& name, LoadSceneMode mode);
    void DoUnloadScene(Scene& scene);
    void ProcessSceneOperations();
    std::string ResolveSceneName(int buildIndex) const;

    static World* current;

    float fixedDelta = 1.f / 60.f;
    bool inFrame = false;
    bool walkingUpdates = false;
    int nextHookId = 1;
    int nextSceneHandle = 1;
    // One list per phase, in the order added. Walked in place: hooks added during a walk wait in
    // `addedHooks` and removed ones are only marked until the walk is over, so no hook's function
    // moves while it runs.
    std::array<std::vector<Hook>, static_cast<size_t>(FramePhase::End) + 1> hooks;
    std::vector<std::pair<FramePhase, Hook>> addedHooks;
    int walkingHooks = 0;
    bool hooksRemoved = false;
    struct UpdateSlot {
        int id;
        Component* component; // null once disabled or destroyed; the id keeps the list searchable
    };
    std::vector<UpdateSlot> updates; // sorted by instance id
    std::vector<Component*> pendingUpdateInserts;
    std::vector<Ref<Component>> firstFramePending;
    std::vector<Ref<Component>> firstFrameRunning; // kept for its capacity
    std::vector<Ref<SceneObject>> destroyQueue;
    std::vector<Ref<Component>> componentDestroyQueue;
    std::vector<std::unique_ptr<Scene>> scenes; // loaded scenes in load order
    std::unique_ptr<Scene> persistent;
    Scene* activeScene = nullptr;
    std::vector<std::string> buildNames;
    SceneSource sceneSource;
    SceneProbe sceneProbe;
    std::vector<PendingLoad> pendingLoads;   // async loads, done next frame
    std::vector<PendingLoad> deferredLoads;  // sync loads asked for inside a frame
    std::vector<std::shared_ptr<SceneOperation>> pendingUnloads;
    std::vector<Scene*> unloadTargets;
    std::function<void()> unusedAssetsHook;
    std::string cloneSuffix = "(Clone)";
    RoutineScheduler routines;
    TimeState time;
};

template <class T>
T* World::FindObjectOfType(Inactive inactive) const
{
    T* found = nullptr;
    ForEachLiveObject([&](SceneObject& o) {
        if (found || (inactive == Inactive::Exclude && !o.activeInHierarchy()))
            return;
        found = o.GetComponent<T>();
    });
    return found;
}

template <class T>
std::vector<T*> World::FindObjectsOfType(Inactive inactive) const
{
    std::vector<T*> out;
    ForEachLiveObject([&](SceneObject& o) {
        if (inactive == Inactive::Exclude && !o.activeInHierarchy())
            return;
        for (auto* c : o.GetComponents<T>())
            out.push_back(c);
    });
    return out;
}

} // namespace engine
