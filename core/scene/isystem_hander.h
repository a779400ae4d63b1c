#pragma once

#include "engine/core/json.h"
#include "engine/core/ref.h"
#include "engine/math/vector.h"

class InteractiveSystem;

// The host's mode handler: what happens once the scene has loaded, before it unloads, and where the
// camera goes each frame. A record stored inside the host; the host sets `iSystem` when it selects it.
class ISystemHander {
public:
    virtual ~ISystemHander() = default;

    explicit operator bool() const { return true; }

    virtual void OnSceneLoaded(engine::JsonNode config) = 0;
    virtual void OnSceneUnload() = 0;
    // The camera position to use this frame, from the host's current one.
    virtual engine::Vector3 UpdateCamera(engine::Vector3 cameraPosition) = 0;

    engine::Ref<InteractiveSystem> iSystem;
};
