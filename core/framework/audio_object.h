#pragma once

#include <string>

#include "engine/core/fields.h"

// One sound of a tap object's state: a sound id, whether it loops, and its volume.
struct AudioObject {
    std::string Key;
    bool loop = false;
    float volume = 1;

    bool Loop() const { return loop; }
};

// In scene files an entry is {"Key": "...", "loop": false, "volume": 1}; missing keys keep the
// defaults, keys of the wrong type are a problem of that entry only.
template <>
struct engine::FieldTraits<AudioObject> {
    static bool Read(const nlohmann::json& j, AudioObject& v, const FieldContext& ctx)
    {
        if (!j.is_object())
            return false;
        bool ok = true;
        if (auto it = j.find("Key"); it != j.end())
            ok &= FieldTraits<std::string>::Read(*it, v.Key, ctx);
        if (auto it = j.find("loop"); it != j.end())
            ok &= FieldTraits<bool>::Read(*it, v.loop, ctx);
        if (auto it = j.find("volume"); it != j.end())
            ok &= FieldTraits<float>::Read(*it, v.volume, ctx);
        return ok;
    }
    static nlohmann::json Write(const AudioObject& v) { return {{"Key", v.Key}, {"loop", v.loop}, {"volume", v.volume}}; }
    static void Copy(AudioObject& d, const AudioObject& s, const FieldContext&) { d = s; }
};
