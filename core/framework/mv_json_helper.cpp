/*
 * Reads and writes text entries of a scene's configuration and converts islands to and from their
 * names. The accessors differ only in the key they hand to the shared Read and Write; both island
 * lookups scan one table.
 */
#include "core/framework/mv_json_helper.h"

#include <array>
#include <utility>

namespace {

// A new island needs its row and a count of 12: a row too many does not compile, a row too few
// leaves a null name that IslandFromName would compare against.
constexpr std::array<std::pair<IslandNames, const char*>, 11> ISLANDS{{
    {IslandNames::None, "None"},
    {IslandNames::Gorvan, "Gorvan"},
    {IslandNames::Tembril, "Tembril"},
    {IslandNames::Harrowin, "Harrowin"},
    {IslandNames::Velloma, "Velloma"},
    {IslandNames::Skarrow, "Skarrow"},
    {IslandNames::Quastel, "Quastel"},
    {IslandNames::Ollivane, "Ollivane"},
    {IslandNames::Drevant, "Drevant"},
    {IslandNames::Brisolt, "Brisolt"},
    {IslandNames::CharacterCreator, "CharacterCreator"},
}};

std::optional<std::string> Read(const engine::JsonNode& config, const char* key)
{
    if (!config.IsObject() || !config.HasKey(key))
        return std::nullopt;
    // A number or bool where a text belongs still reads as its text, as the game always did.
    return config[key].AsString();
}

void Write(engine::JsonNode& config, const char* key, const std::string& value)
{
    // A config that is not an object stays untouched, and the caller gets no sign of it.
    if (!config.IsObject())
        return;
    config.Remove(key);
    config.Set(key, engine::JsonNode(value));
}

} // namespace

std::string IslandName(IslandNames island)
{
    for (const auto& [value, name] : ISLANDS)
        if (value == island)
            return name;
    return "None";
}

IslandNames IslandFromName(const std::string& name)
{
    for (const auto& [value, text] : ISLANDS)
        if (name == text)
            return value;
    // The match is exact, so "gorvan" ends here too, indistinguishable from a real "None".
    return IslandNames::None;
}

std::optional<std::string> MV_JSONHelper::GetWorldName(const engine::JsonNode& c) { return Read(c, WORLD_NAME); }
std::optional<std::string> MV_JSONHelper::GetSceneIDName(const engine::JsonNode& c) { return Read(c, SCENE_ID); }
std::optional<std::string> MV_JSONHelper::GetNextSceneType(const engine::JsonNode& c) { return Read(c, NEXT_SCENE_TYPE); }
void MV_JSONHelper::SetWorldName(engine::JsonNode& c, const std::string& v) { Write(c, WORLD_NAME, v); }
void MV_JSONHelper::SetSceneIDName(engine::JsonNode& c, const std::string& v) { Write(c, SCENE_ID, v); }
void MV_JSONHelper::SetNextSceneType(engine::JsonNode& c, const std::string& v) { Write(c, NEXT_SCENE_TYPE, v); }
