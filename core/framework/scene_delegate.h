#pragma once

#include <string>
#include <vector>

#include "core/framework/scene_links.h"
#include "engine/core/json.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"

// A key and text pair that a scene object may carry for its loader.
struct JsonParameter {
    std::string Key;
    std::string Value;

    // node[Key] := Value for every entry with a key, in order; a new object when node is none.
    static engine::JsonNode GenerateJSON(const std::vector<JsonParameter>& parameters, engine::JsonNode node);
};

namespace Core {

// The scene loader's handle on the current scene: its host and the forwarding of the scene calls.
class SceneDelegate {
public:
    ISceneHost* GetInteractiveSystem() const { return iSystem.Get(); }
    void SetInteractiveSystem(ISceneHost* host) { iSystem = host; }

    // The host's handler when it is the play-mode (or the create-mode) one; null otherwise.
    GameSystemHandler* gameSystem() const;
    CreatorSystemHandler* creatorSystem() const;

    // The host's unload; what it throws is logged and swallowed so the scene switch goes on.
    void OnSceneUnload();
    // Runs the host's scene-loaded routine on the host and waits for it; ends at once with no host.
    // On the host, not nested here: a host destroyed mid-way then ends its routine with it.
    engine::Routine OnSceneLoaded(engine::JsonNode config);

    std::string sceneId = "DefaultScene";
    bool createMode = false;
    std::vector<JsonParameter> parameters;

private:
    engine::Ref<ISceneHost> iSystem;
};

} // namespace Core
