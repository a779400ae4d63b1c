#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/registry.h"

// A demo button's target: enters a scene through the navigator with a scene id, play mode and the
// kind of scene ("game_play" for a playable one, which the rate-us timer counts), as the island and
// scene items of the full game do. Its method "Enter" is what the button's click calls.
class DemoSceneLink : public engine::Component {
public:
    std::string sceneName;
    std::string sceneId;
    bool playMode = true;
    std::string nextSceneType;
    // The island whose characters the palette shows there; none when empty.
    std::string worldName;

    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        f.Field("sceneName", &DemoSceneLink::sceneName);
        f.Field("sceneId", &DemoSceneLink::sceneId);
        f.Field("playMode", &DemoSceneLink::playMode);
        f.Field("nextSceneType", &DemoSceneLink::nextSceneType);
        f.Field("worldName", &DemoSceneLink::worldName);
    }
    DemoSceneLink();
    void Enter();
};
