#include "app/demo_scene_link.h"

#include "core/framework/game_manager_2.h"
#include "engine/core/json.h"

void DemoSceneLink::Describe(engine::Fields<DemoSceneLink>& f)
{
    f.Field("sceneName", &DemoSceneLink::sceneName);
    f.Field("sceneId", &DemoSceneLink::sceneId);
    f.Field("playMode", &DemoSceneLink::playMode);
}

DemoSceneLink::DemoSceneLink() { RegisterMethod("Enter", [this] { Enter(); }); }

void DemoSceneLink::Enter()
{
    engine::JsonNode config = engine::JsonNode::Object();
    if (!sceneId.empty())
        config.Set("sceneId", sceneId);
    config.Set("playMode", playMode);
    Core::GameManager_2::LoadScene(sceneName, config);
}
