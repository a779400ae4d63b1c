#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/framework/scene_links.h"
#include "engine/audio/audio.h"
#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/json.h"
#include "engine/core/routine.h"

namespace Core::Systems {

// One keyed clip of the scene audio's library.
struct IAudioClip {
    std::string key;
    std::shared_ptr<engine::AudioClip> clip;
    float volume = 1;
};

} // namespace Core::Systems

template <>
struct engine::FieldTraits<Core::Systems::IAudioClip> {
    using ClipRef = std::shared_ptr<AudioClip>;
    static bool Read(const JsonNode& j, Core::Systems::IAudioClip& v, const FieldContext& ctx)
    {
        if (!j.IsObject())
            return false;
        if (j.HasKey("key") && !FieldTraits<std::string>::Read(j["key"], v.key, ctx) && ctx.problem)
            ctx.problem("\"key\" is not a text");
        if (j.HasKey("clip") && !FieldTraits<ClipRef>::Read(j["clip"], v.clip, ctx) && ctx.problem)
            ctx.problem("\"clip\" is not an audio clip");
        if (j.HasKey("volume") && !FieldTraits<float>::Read(j["volume"], v.volume, ctx) && ctx.problem)
            ctx.problem("\"volume\" is not a number");
        return true;
    }
    static JsonNode Write(const Core::Systems::IAudioClip& v)
    {
        return JsonNode::Object().Set("key", v.key).Set("clip", FieldTraits<ClipRef>::Write(v.clip)).Set("volume", v.volume);
    }
    static void Copy(Core::Systems::IAudioClip& d, const Core::Systems::IAudioClip& s, const FieldContext&) { d = s; }
};

namespace Core::Systems {

// The scene audio: one source that the scene loader mutes in playable scenes and unmutes elsewhere,
// and a small keyed library of clips played over it.
class IAudioSystem : public engine::Component, public ISceneAudio {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        f.Field("audioSource", &IAudioSystem::audioSource);
        f.Field("library", &IAudioSystem::library);
        f.Field("interactiveSystem", &IAudioSystem::interactiveSystem);
    }

    // The library stays silent for its first 2 s; `audioSource` := the source on this object.
    void OnCreated() override;
    // Fades the source in over 1 s.
    void OnFirstFrame() override;

    void MuteSound() override;
    void PlaySound() override;
    // The first entry with that key, or null.
    const IAudioClip* GetIAudioClip(const std::string& key) const;
    // Layered over whatever plays, at the entry's volume; nothing for a key not in the library.
    void PlayOneShot(const std::string& key);
    void PlayOneShot(std::shared_ptr<engine::AudioClip> clip, float volume);

    // The scene loader's calls around a scene change; it passes its delegate's host.
    void OnSceneLoaded(ISceneHost* host, engine::JsonNode config) override;
    void OnSceneUnload() override {}

    engine::Ref<engine::AudioSource> audioSource;
    std::vector<IAudioClip> library;
    engine::Ref<ISceneHost> interactiveSystem;

private:
    engine::Routine QuietLibraryAtStart();
};

} // namespace Core::Systems

// Volume fades of an audio source.
class FadeAudioSource {
public:
    // Each frame the volume is the linear blend from 0.2 (whatever the source had) to the target by
    // the elapsed frame time over the duration; ends on the frame the duration is reached, with the
    // source at exactly the target. Ends early when the source goes.
    static engine::Routine StartFade(engine::Ref<engine::AudioSource> source, float duration, float targetVolume);
};

// Fades the audio source on its object in over 1 s on its first frame.
class FadeOutSound : public engine::Component {
public:
    void OnFirstFrame() override;
};
