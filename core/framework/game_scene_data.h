#pragma once

#include <string>
#include <vector>

#include "engine/core/fields.h"

// One playable scene: the id that names its arrangement file and the scene to load.
struct GameSceneData {
    std::string sceneID;
    std::string sceneName;

    std::string ToString() const { return "sceneID: " + sceneID + " ; sceneName " + sceneName; }
    bool operator==(const GameSceneData&) const = default;
};

// The ordered list of playable scenes that the next and previous scene objects cycle through.
class GameSceneDataScriptable {
public:
    // The entry after the first one matching both id and name; the first entry past the end or when
    // nothing matches. An empty record for an empty list.
    GameSceneData GetNextGameSceneData(const std::string& id, const std::string& name) const;
    // The entry before it; the last entry before the start or when nothing matches.
    GameSceneData GetPreviousGameSceneData(const std::string& id, const std::string& name) const;

    std::vector<GameSceneData> gameScenesData;

private:
    int IndexOf(const std::string& id, const std::string& name) const;
};

template <>
struct engine::FieldTraits<GameSceneData> {
    static bool Read(const JsonNode& j, GameSceneData& v, const FieldContext& ctx)
    {
        if (!j.IsObject())
            return false;
        if (j.HasKey("sceneID") && !FieldTraits<std::string>::Read(j["sceneID"], v.sceneID, ctx) && ctx.problem)
            ctx.problem("\"sceneID\" is not a text");
        if (j.HasKey("sceneName") && !FieldTraits<std::string>::Read(j["sceneName"], v.sceneName, ctx) && ctx.problem)
            ctx.problem("\"sceneName\" is not a text");
        return true;
    }
    static JsonNode Write(const GameSceneData& v)
    {
        return JsonNode::Object().Set("sceneID", v.sceneID).Set("sceneName", v.sceneName);
    }
    static void Copy(GameSceneData& d, const GameSceneData& s, const FieldContext&) { d = s; }
};

// Written in a scene as {"gameScenesData": [{"sceneID": ..., "sceneName": ...}, ...]}.
template <>
struct engine::FieldTraits<GameSceneDataScriptable> {
    static bool Read(const JsonNode& j, GameSceneDataScriptable& v, const FieldContext& ctx)
    {
        if (!j.IsObject())
            return false;
        if (j.HasKey("gameScenesData")
            && !FieldTraits<std::vector<GameSceneData>>::Read(j["gameScenesData"], v.gameScenesData, ctx) && ctx.problem)
            ctx.problem("\"gameScenesData\" is not a list of scenes");
        return true;
    }
    static JsonNode Write(const GameSceneDataScriptable& v)
    {
        return JsonNode::Object().Set("gameScenesData", FieldTraits<std::vector<GameSceneData>>::Write(v.gameScenesData));
    }
    static void Copy(GameSceneDataScriptable& d, const GameSceneDataScriptable& s, const FieldContext&) { d = s; }
};
