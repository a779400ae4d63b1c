/*
 * Treats the scene list as a ring: both directions find the current record's index, step by one
 * and wrap at the ends.
 */
#include "core/framework/game_scene_data.h"

int GameSceneDataScriptable::IndexOf(const std::string& id, const std::string& name) const
{
    for (size_t i = 0; i < gameScenesData.size(); ++i)
        if (gameScenesData[i].sceneID == id && gameScenesData[i].sceneName == name)
            return static_cast<int>(i);
    return -1;
}

GameSceneData GameSceneDataScriptable::GetNextGameSceneData(const std::string& id, const std::string& name) const
{
    if (gameScenesData.empty())
        return {};
    // A miss (-1) becomes 0 before the cast, so the unsigned index cannot underflow.
    size_t i = static_cast<size_t>(IndexOf(id, name) + 1);
    return gameScenesData[i < gameScenesData.size() ? i : 0];
}

GameSceneData GameSceneDataScriptable::GetPreviousGameSceneData(const std::string& id, const std::string& name) const
{
    if (gameScenesData.empty())
        return {};
    // Index 0 gives -1 and a miss gives -2; both wrap to the last entry.
    int i = IndexOf(id, name) - 1;
    if (i < 0)
        i = static_cast<int>(gameScenesData.size()) - 1;
    return gameScenesData[static_cast<size_t>(i)];
}
