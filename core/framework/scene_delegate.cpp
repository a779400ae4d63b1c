/*
 * Forwards the scene loader's unload and loaded calls to the current host and merges key and text
 * pairs into a configuration object. The host is held by Ref and fetched anew in each call, so
 * with none set the handlers read null and the scene calls do nothing.
 */
#include "core/framework/scene_delegate.h"

#include <exception>

#include "engine/core/log.h"

engine::JsonNode JsonParameter::GenerateJSON(const std::vector<JsonParameter>& parameters, engine::JsonNode node)
{
    // A node of any other kind, such as an array or a plain text, is also replaced, and its
    // content is dropped.
    if (!node.IsObject())
        node = engine::JsonNode::Object();
    for (const auto& p : parameters)
        if (!p.Key.empty())
            node.Set(p.Key, engine::JsonNode(p.Value));
    return node;
}

namespace Core {

GameSystemHandler* SceneDelegate::gameSystem() const
{
    ISceneHost* host = iSystem.Get();
    return host ? host->PlayModeHandler() : nullptr;
}

CreatorSystemHandler* SceneDelegate::creatorSystem() const
{
    ISceneHost* host = iSystem.Get();
    return host ? host->CreateModeHandler() : nullptr;
}

void SceneDelegate::OnSceneUnload()
{
    ISceneHost* host = iSystem.Get();
    if (!host)
        return;
    try {
        host->OnSceneUnload();
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("SceneDelegate.OnSceneUnload: ") + e.what());
    } catch (...) {
        engine::Log::Error("SceneDelegate.OnSceneUnload: unknown exception");
    }
}

engine::Routine SceneDelegate::OnSceneLoaded(engine::JsonNode config)
{
    ISceneHost* host = iSystem.Get();
    if (!host)
        co_return;
    // The handle is awaited so that this routine ends only after the host's has.
    engine::RoutineHandle running = host->StartCoroutine(host->OnSceneLoaded(config));
    co_await running;
}

} // namespace Core
