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
    static bool Read(const JsonNode& j, AudioObject& v, const FieldContext& ctx)
    {
        if (!j.IsObject())
            return false;
        bool ok = true;
        if (j.HasKey("Key"))
            ok &= FieldTraits<std::string>::Read(j["Key"], v.Key, ctx);
        if (j.HasKey("loop"))
            ok &= FieldTraits<bool>::Read(j["loop"], v.loop, ctx);
        if (j.HasKey("volume"))
            ok &= FieldTraits<float>::Read(j["volume"], v.volume, ctx);
        return ok;
    }
    static JsonNode Write(const AudioObject& v)
    {
        return JsonNode::Object().Set("Key", v.Key).Set("loop", v.loop).Set("volume", v.volume);
    }
    static void Copy(AudioObject& d, const AudioObject& s, const FieldContext&) { d = s; }
};
