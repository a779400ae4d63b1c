#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/registry.h"

// A demo button's target: enters a scene through the navigator with a scene id and play mode, as the
// island and scene items of the full game do. Its method "Enter" is what the button's click calls.
class DemoSceneLink : public engine::Component {
public:
    std::string sceneName;
    std::string sceneId;
    bool playMode = true;

    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        f.Field("sceneName", &DemoSceneLink::sceneName);
        f.Field("sceneId", &DemoSceneLink::sceneId);
        f.Field("playMode", &DemoSceneLink::playMode);
    }
    DemoSceneLink();
    void Enter();
};
