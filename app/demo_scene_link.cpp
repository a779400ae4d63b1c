#include "app/demo_scene_link.h"

#include "core/framework/game_manager_2.h"
#include "engine/io/json.h"

DemoSceneLink::DemoSceneLink() { RegisterMethod("Enter", [this] { Enter(); }); }

void DemoSceneLink::Enter()
{
    engine::JsonNode config = engine::JsonNode::Object();
    if (!sceneId.empty())
        config.Set("sceneId", sceneId);
    config.Set("playMode", playMode);
    if (!nextSceneType.empty())
        config.Set("nextSceneType", nextSceneType);
    Core::GameManager_2::LoadScene(sceneName, config);
}
