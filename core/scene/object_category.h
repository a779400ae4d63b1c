#pragma once

#include <memory>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/fields.h"

// A list of draggable-object templates; the object palette strip keeps its categories as these.
struct Object_Category {
    std::vector<std::shared_ptr<engine::Template>> prefabs;
};

// {"prefabs": [{"asset": path}, ...]} in scene files.
template <>
struct engine::FieldTraits<Object_Category> {
    static bool Read(const JsonNode& j, Object_Category& v, const FieldContext& ctx)
    {
        if (!j.IsObject())
            return false;
        if (j.HasKey("prefabs"))
            FieldTraits<std::vector<std::shared_ptr<Template>>>::Read(j["prefabs"], v.prefabs, ctx);
        return true;
    }
    static JsonNode Write(const Object_Category& v)
    {
        return JsonNode::Object().Set("prefabs", FieldTraits<std::vector<std::shared_ptr<Template>>>::Write(v.prefabs));
    }
    static void Copy(Object_Category& d, const Object_Category& s, const FieldContext&) { d = s; }
};
