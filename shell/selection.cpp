/*
 * Turns taps on island and scene items into scene loads, and spreads a row of levels across the
 * camera width. An accepted tap logs an event, fills a JSON config for the next scene and hands
 * both scene name and config to GameManager_2::LoadScene. The items and the level row depend on an
 * interactive system as host: the screen component passes it down on its first frame, while the
 * row looks it up itself and places nothing without one.
 */
#include "shell/selection.h"

#include <stdexcept>

#include "core/framework/game_manager_2.h"
#include "core/framework/stub.h"
#include "core/scene/interactive_system.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace Core::Enitites {

engine::JsonNode CharacterCreatorConfig()
{
    engine::JsonNode config = engine::JsonNode::Object();
    config.Set("CharacterCreator", true);
    config.Set("sceneId", "CharacterCreator");
    return config;
}

void WorldSelectionItem::Init()
{
    islandName = IslandName(_islandName);
    // The throw comes before SetISystem(), so an item without a scene never gets that far,
    // although islandName is already filled.
    if (sceneName.empty())
        throw std::runtime_error(NO_SCENE_ERROR);
    SetISystem();
}

bool WorldSelectionItem::OnTap(engine::Vector2, int pointerId)
{
    if (pointerId > 0)
        return false;
    Stub::LogEvent("Island Opened", {"Name", islandName});
    engine::JsonNode config;
    // Only the creator takes the shared config; every other value, None included, leads to scene
    // selection with the island's name.
    if (_islandName == IslandNames::CharacterCreator) {
        config = CharacterCreatorConfig();
    } else {
        config = engine::JsonNode::Object();
        MV_JSONHelper::SetNextSceneType(config, "scene_select");
        MV_JSONHelper::SetWorldName(config, islandName);
    }
    GameManager_2::LoadScene(sceneName, config);
    return true;
}

void SceneSelectionItem::OnCreated()
{
    IObject::OnCreated();
    // A missing scene returns early, so only a scene in the build has its badge switched on here.
    if (!engine::World::Current().IsSceneInBuild(sceneName)) {
        Stub::Log(sceneName + NOT_ADDED);
        object()->SetActive(false);
        return;
    }
    if (engine::SceneObject* badge = _PlayImage.Get())
        badge->SetActive(true);
}

bool SceneSelectionItem::OnTap(engine::Vector2, int pointerId)
{
    if (pointerId > 0)
        return false;
    const std::string island = islandName();
    Stub::LogEvent(island + " Scenes Opened", {"Scene Name", sceneName});
    engine::JsonNode config = engine::JsonNode::Object();
    config.Set("playMode", true);
    config.Set("sceneId", sceneID);
    config.Set("worldName", island);
    config.Set("nextSceneType", "game_play");
    GameManager_2::LoadScene(sceneName, config);
    return true;
}

namespace {

std::string CameraSizeText(const InteractiveSystem* host)
{
    if (!host)
        return "(no host)";
    return "(" + std::to_string(host->cameraSize.x) + ", " + std::to_string(host->cameraSize.y) + ")";
}

} // namespace

void DynamicLevels::Init() { Stub::Log("cameraSize  :  " + CameraSizeText(GetISystem())); }

void DynamicLevels::OnFirstFrame()
{
    IObject::OnFirstFrame();
    // NOTE: a list entered through the loader has its first frame before the host gives itself to
    // its entities (that waits for the load to settle); the host above is the same one.
    InteractiveSystem* host = GetISystem();
    // A host found among the parents serves this layout only; it is not stored.
    if (!host)
        host = GetComponentInParent<InteractiveSystem>();
    Stub::Log("cameraSize  :  " + CameraSizeText(host));
    if (levels.empty() || !host) {
        engine::Log::Warning("DynamicLevels '" + object()->name() + "': no levels or no host; nothing placed");
        return;
    }
    // With a width of 20 and 4 levels, dist is 5 and halfDist 2.5, so the levels land at x = -5,
    // 0, 5 and 10, and dist ends at -15. The check above keeps the divisor from being zero.
    dist = host->cameraSize.x / static_cast<float>(levels.size());
    halfDist = dist * 0.5f;
    Stub::Log("slot  " + std::to_string(halfDist));
    engine::Transform& self = transform();
    const float baseY = self.TransformPoint(baseLine).y;
    for (const engine::Ref<IObject>& ref : levels) {
        IObject* level = ref.Get();
        // An empty reference still counts in the slot width but does not advance dist, so the next
        // level takes its place.
        if (!level)
            continue;
        // The result is in this object's space yet set as the level's local position, so levels
        // must be its direct children.
        const float y = self.InverseTransformPoint(level->PositionAfterSettingBottom(baseY)).y;
        level->transform().SetLocalPosition({-dist, y, 0});
        dist -= 2 * halfDist;
    }
    float total = 0;
    for (const engine::Ref<IObject>& ref : levels)
        if (IObject* level = ref.Get()) {
            total += level->Width();
            Stub::Log("total width :" + std::to_string(total));
        }
}

} // namespace Core::Enitites

void WorldSelectionScreen::OnFirstFrame()
{
    InteractiveSystem* host = GetComponentInParent<InteractiveSystem>();
    if (!host) {
        engine::Log::Warning("WorldSelectionScreen '" + object()->name() + "': no host above it; the items stay unregistered");
        return;
    }
    for (auto* item : GetComponentsInChildren<Core::Enitites::WorldSelectionItem>())
        item->SetISystem(host);
    for (auto* item : GetComponentsInChildren<Core::Enitites::SceneSelectionItem>())
        item->SetISystem(host);
}
