#include "core/framework/transition_manager.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/render/camera.h"

engine::Routine TransitionManager::FadeOut() { return Fade(true); }
engine::Routine TransitionManager::FadeIn() { return Fade(false); }

engine::Camera* TransitionManager::HostCamera() const
{
    ISceneHost* host = interactiveSystem.Get();
    return host ? host->GetComponentInChildren<engine::Camera>() : nullptr;
}

engine::Routine TransitionManager::Fade(bool out)
{
    // A speed of 0 or less would never reach the end: one step finishes it instead.
    const float speed = fadingSpeed > 0 ? fadingSpeed : 1;
    // Progress from the step count, not a running sum: twenty sums of 0.05f fall short of 1.
    int step = 0;
    while (true) {
        const float p = std::min(static_cast<float>(++step) * speed, 1.f);
        if (engine::Camera* cam = HostCamera())
            cam->orthographicSize = out ? RESTING_SIZE + (CLOSE_SIZE - RESTING_SIZE) * p
                                        : CLOSE_SIZE + (RESTING_SIZE - CLOSE_SIZE) * p;
        if (engine::Image* overlay = image.Get())
            overlay->color.a = out ? p : 1 - p;
        co_await engine::NextFrame{};
        if (p >= 1)
            break;
    }
}
