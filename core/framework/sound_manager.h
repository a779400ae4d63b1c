#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/audio/audio.h"
#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/routine.h"

namespace Core::Systems {

// The scene's sound-effect player, on the camera's child "AudioSystem". Sound ids are paths of
// built-in audio resources, resolved to clips once (mostly by objects in their Init) and cached for
// the scene; one effect plays at a time.
class SoundManager : public engine::Component {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        f.Field("player", &SoundManager::player);
        f.Field("listen", &SoundManager::listen);
        f.Field("audioDisabled", &SoundManager::audioDisabled);
    }

    // `player` := the audio source on this object (added when missing); the cache is emptied.
    void Init();

    // None for an empty id; else the cached clip, else the resource at that path (cached when found).
    std::shared_ptr<engine::AudioClip> GetAudioClip(const std::string& id);
    // The clip of id, else the clip of the default.
    std::shared_ptr<engine::AudioClip> GetAudioClip(const std::string& id, const std::string& defaultId);
    // id when a clip resolves for it, else the default when one resolves for that, else "" (none).
    // Resolving loads the clip into the cache, so that one-shots of the answer can play.
    std::string GetAudioKey(const std::string& id, const std::string& defaultId = {});

    // Stops the effect playing so far, then plays the clip once. Nothing for no clip or while disabled.
    void PlayOneShot(std::shared_ptr<engine::AudioClip> clip, float volume);
    // The cached clip of that id only: an id nothing resolved in this scene plays nothing.
    void PlayOneShot(const std::string& id, float volume);
    void Stop();
    bool IsPlaying() const;
    // Effects at full volume when on, silent when off.
    void SFXSounds(bool on);
    // Silent and disabled for the seconds, then back at full volume. Run it with StartCoroutine.
    engine::Routine DisableSoundFor(float seconds);

    engine::Ref<engine::AudioSource> player;
    // Set in the scene; nothing here reads it.
    engine::Ref<engine::AudioListener> listen;
    std::map<std::string, std::shared_ptr<engine::AudioClip>> Sounds;
    bool audioDisabled = false;
};

} // namespace Core::Systems
