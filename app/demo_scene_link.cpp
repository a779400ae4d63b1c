/*
 * Turns the component's fields into a JSON config and passes it to the scene loader when "Enter"
 * is invoked by name. Empty strings leave their key out, while playMode is written either way.
 */
#include "app/demo_scene_link.h"

#include "core/framework/game_manager_2.h"
#include "engine/core/json.h"

DemoSceneLink::DemoSceneLink() { RegisterMethod("Enter", [this] { Enter(); }); }

void DemoSceneLink::Enter()
{
    engine::JsonNode config = engine::JsonNode::Object();
    if (!sceneId.empty())
        config.Set("sceneId", sceneId);
    config.Set("playMode", playMode);
    if (!nextSceneType.empty())
        config.Set("nextSceneType", nextSceneType);
    if (!worldName.empty())
        config.Set("worldName", worldName);
    Core::GameManager_2::LoadScene(sceneName, config);
}
