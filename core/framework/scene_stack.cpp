/*
 * Both vectors grow and shrink together, so equal positions form one entry and checking the names
 * for emptiness covers the configurations too.
 */
#include "core/framework/scene_stack.h"

namespace Core {

void SceneStack::Push(const std::string& name, engine::JsonNode config)
{
    sceneNames.push_back(name);
    configs.push_back(std::move(config));
}

SceneStack::Entry SceneStack::Pop()
{
    if (sceneNames.empty())
        return {};
    // Moved out first, because pop_back destroys the elements that back() refers to.
    Entry top{std::move(sceneNames.back()), std::move(configs.back())};
    sceneNames.pop_back();
    configs.pop_back();
    return top;
}

SceneStack::Entry SceneStack::Peek() const
{
    if (sceneNames.empty())
        return {};
    return {sceneNames.back(), configs.back()};
}

void SceneStack::Clear()
{
    sceneNames.clear();
    configs.clear();
}

} // namespace Core
