#pragma once

#include "core/framework/scene_links.h"
#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/color.h"
#include "engine/ui/graphic.h"

namespace engine {
class Camera;
}

// The creator's zoom-and-fade: the host's camera zooms from its resting size to a close-up while an
// overlay turns opaque (FadeOut), or back (FadeIn). `fadingSpeed` is progress per frame, not per
// second: at 0.05 each fade takes 20 frames whatever the frame time, and ends on the frame after.
class TransitionManager : public engine::Component {
public:
    static constexpr float RESTING_SIZE = 7.68f;
    static constexpr float CLOSE_SIZE = 3;

    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        f.Field("interactiveSystem", &TransitionManager::interactiveSystem);
        f.Field("fadingSpeed", &TransitionManager::fadingSpeed);
        f.Field("image", &TransitionManager::image);
        f.Field("transparent", &TransitionManager::transparent);
    }

    engine::Routine FadeOut();
    engine::Routine FadeIn();

    engine::Ref<ISceneHost> interactiveSystem;
    float fadingSpeed = 0.05f;
    engine::Ref<engine::Image> image;
    engine::Color transparent{0, 0, 0, 0};

private:
    engine::Routine Fade(bool out);
    // The host's camera (the first below the host's object); null without a host or camera.
    engine::Camera* HostCamera() const;
};
