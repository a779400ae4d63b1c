#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/audio/audio.h"
#include "engine/core/component.h"
#include "engine/core/fields.h"

namespace Core::Systems {

// The scene's sound-effect player: sound ids resolved to clips once, cached, one effect at a time.
//
// TODO(audio): resolving ids against the built-in resources (GetAudioClip, GetAudioKey), Stop,
// IsPlaying, SFXSounds and DisableSoundFor are the audio issue's. Until then only clips put in
// `Sounds` play; a one-shot of any other id plays nothing, which is also what the game does for an
// id no object resolved.
class SoundManager : public engine::Component {
public:
    static void Describe(engine::Fields<SoundManager>& f);

    // `player` := the audio source on this object (added when missing); the cache is emptied.
    void Init();
    // Stops the effect playing so far, then plays the clip once. Nothing for no clip or while disabled.
    void PlayOneShot(std::shared_ptr<engine::AudioClip> clip, float volume);
    // The cached clip of that id only.
    void PlayOneShot(const std::string& id, float volume);
    // Stand-ins until the audio issue lands (its versions replace these): the clip of an id, cached
    // on first use from the built-in audio resource of that path; none for an empty id or no clip.
    std::shared_ptr<engine::AudioClip> GetAudioClip(const std::string& id);
    // id when a clip resolves for it, else defaultId when one resolves for that, else "" (none).
    std::string GetAudioKey(const std::string& id, const std::string& defaultId = "");

    engine::Ref<engine::AudioSource> player;
    std::map<std::string, std::shared_ptr<engine::AudioClip>> Sounds;
    bool audioDisabled = false;
};

} // namespace Core::Systems
