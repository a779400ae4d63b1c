#pragma once

#include <optional>
#include <string>

#include "engine/core/json.h"

// The islands; the value names are the texts of "worldName", of analytics events and of the palette.
enum class IslandNames {
    None = -1,
    Gorvan = 0,
    Tembril = 1,
    Harrowin = 2,
    Velloma = 3,
    Skarrow = 4,
    Quastel = 5,
    Ollivane = 6,
    Drevant = 7,
    Brisolt = 8,
    CharacterCreator = 9,
};

// The island's name as it appears in "worldName"; "None" for a value outside the table.
std::string IslandName(IslandNames island);
// The island a "worldName" text names; None for any other text.
IslandNames IslandFromName(const std::string& name);

// Typed reads and writes of three keys of the scene configuration. A write removes the key first,
// so it moves to the end of the object.
class MV_JSONHelper {
public:
    static constexpr const char* SCENE_ID = "sceneId";
    static constexpr const char* WORLD_NAME = "worldName";
    static constexpr const char* NEXT_SCENE_TYPE = "nextSceneType";

    // None when the key is absent, or when the configuration is none.
    static std::optional<std::string> GetWorldName(const engine::JsonNode& config);
    static std::optional<std::string> GetSceneIDName(const engine::JsonNode& config);
    static std::optional<std::string> GetNextSceneType(const engine::JsonNode& config);

    // Nothing on a configuration that is not an object.
    static void SetWorldName(engine::JsonNode& config, const std::string& value);
    static void SetSceneIDName(engine::JsonNode& config, const std::string& value);
    static void SetNextSceneType(engine::JsonNode& config, const std::string& value);
};
