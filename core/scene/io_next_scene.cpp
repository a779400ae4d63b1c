/*
 * Turns a tap into a scene change through GameManager_2's static calls and reports the tap
 * consumed.
 */
#include "core/scene/io_next_scene.h"

#include "core/framework/game_manager_2.h"

namespace Core::Enitites {

bool IONextScene::OnTap(engine::Vector2, int)
{
    GameManager_2::LoadNextGameScene();
    return true;
}

bool IOPreviousScene::OnTap(engine::Vector2, int)
{
    GameManager_2::LoadPreviousGameScene();
    return true;
}

} // namespace Core::Enitites
