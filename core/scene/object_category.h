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
    static bool Read(const nlohmann::json& j, Object_Category& v, const FieldContext& ctx)
    {
        if (!j.is_object())
            return false;
        if (j.contains("prefabs"))
            FieldTraits<std::vector<std::shared_ptr<Template>>>::Read(j["prefabs"], v.prefabs, ctx);
        return true;
    }
    static nlohmann::json Write(const Object_Category& v)
    {
        return {{"prefabs", FieldTraits<std::vector<std::shared_ptr<Template>>>::Write(v.prefabs)}};
    }
    static void Copy(Object_Category& d, const Object_Category& s, const FieldContext&) { d = s; }
};
