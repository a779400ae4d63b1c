#pragma once

#include "core/scene/isystem_hander.h"

// TODO(mode handlers): the play and create mode handlers are completed with the arrangement file,
// the character palette and the object palette strip. What stands here is what the host's frame
// needs: the camera follows the scroller at z -50 and the scene hooks do nothing yet.

// Play mode: saves the arrangement and the palette characters' places when the scene is left.
class GameSystemHandler : public ISystemHander {
public:
    void OnSceneLoaded(engine::JsonNode config) override;
    void OnSceneUnload() override;
    engine::Vector3 UpdateCamera(engine::Vector3 cameraPosition) override;
};

// Create mode: puts the object palette strip under the camera and saves nothing.
class CreatorSystemHandler : public ISystemHander {
public:
    void OnSceneLoaded(engine::JsonNode config) override;
    void OnSceneUnload() override;
    engine::Vector3 UpdateCamera(engine::Vector3 cameraPosition) override;
};
