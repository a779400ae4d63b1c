#pragma once

#include <memory>

#include "engine/audio/audio.h"
#include "engine/core/component.h"
#include "engine/core/fields.h"

// The one music player of the run; it survives scene changes, and each scene may set its clip.
class BackGroundSoundPlayer : public engine::Component {
public:
    // The built-in template the player is made from when none exists yet.
    static constexpr const char* TEMPLATE_PATH = "Prefabs/BackgroundSoundPlayer";


    // The registered player, made from its template when there is none. Never null.
    static BackGroundSoundPlayer* Instance();

    // Target frame rate 60; the first player registers itself and survives scene changes, a second
    // removes its own component.
    void OnCreated() override;
    // A different clip replaces the music and starts it; the same clip keeps playing. The volume is
    // set in any case.
    void setClip(std::shared_ptr<engine::AudioClip> clip, float volume);

    static engine::Ref<BackGroundSoundPlayer> _instance;
    // The music source: the audio source on the registered player's object.
    static engine::Ref<engine::AudioSource> audioSource;
};

// A scene's music: handed to the music player when the scene object is created.
class BackgroundSound_ : public engine::Component {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        f.Field("backgroundSoundClip", &BackgroundSound_::backgroundSoundClip);
        f.Field("volume", &BackgroundSound_::volume);
    }

    void OnCreated() override;

    std::shared_ptr<engine::AudioClip> backgroundSoundClip;
    float volume = 1;
};
