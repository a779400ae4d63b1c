#pragma once

#include "engine/input/pointer.h"

namespace engine {

// Finds scene objects by their 2D colliders: the screen point is taken into the world through
// Camera::main() and point-cast; the first hit (nearest the camera) wins. Priority 0, so UI
// raycasters (positive priorities) see the pointer first. Answers null when there is no camera.
class WorldRaycaster : public PointerRaycaster {
public:
    int eventMask = ~0; // physics layers the pointer can hit

    int priority() const override { return 0; }
    SceneObject* Raycast(Vector2 screenPosition) override;
};

} // namespace engine
