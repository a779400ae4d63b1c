#pragma once

#include <string>

#include "engine/core/fields.h"

// A state sound of a tap object: a sound id, whether it loops, and its volume.
struct AudioObject {
    std::string Key;
    bool loop = false;
    float volume = 1;

    bool Loop() const { return loop; }
};

template <>
struct engine::FieldTraits<AudioObject> {
    static bool Read(const nlohmann::json& j, AudioObject& v, const FieldContext& ctx)
    {
        if (!j.is_object())
            return false;
        if (j.contains("Key") && !FieldTraits<std::string>::Read(j["Key"], v.Key, ctx) && ctx.problem)
            ctx.problem("\"Key\" is not a text");
        if (j.contains("loop") && !FieldTraits<bool>::Read(j["loop"], v.loop, ctx) && ctx.problem)
            ctx.problem("\"loop\" is not a bool");
        if (j.contains("volume") && !FieldTraits<float>::Read(j["volume"], v.volume, ctx) && ctx.problem)
            ctx.problem("\"volume\" is not a number");
        return true;
    }
    static nlohmann::json Write(const AudioObject& v) { return {{"Key", v.Key}, {"loop", v.loop}, {"volume", v.volume}}; }
    static void Copy(AudioObject& d, const AudioObject& s, const FieldContext&) { d = s; }
};
