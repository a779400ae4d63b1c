#include "core/framework/background_sound.h"

#include "core/framework/single_instance.h"
#include "engine/content/resources.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"

using engine::AudioClip;
using engine::AudioSource;
using engine::Fields;
using engine::Log;
using engine::Ref;
using engine::Resources;
using engine::SceneObject;
using engine::Template;
using engine::Time;
using engine::World;

Ref<BackGroundSoundPlayer> BackGroundSoundPlayer::_instance;
Ref<AudioSource> BackGroundSoundPlayer::audioSource;

BackGroundSoundPlayer* BackGroundSoundPlayer::Instance()
{
    if (_instance)
        return _instance.Get();
    World& world = World::Current();
    SceneObject* made = nullptr;
    if (auto t = Resources::Load<Template>(TEMPLATE_PATH)) {
        made = world.Instantiate(*t);
    } else {
        Log::Error(std::string(TEMPLATE_PATH) + " not found; the music player is made without it");
        made = world.CreateObject("BackgroundSoundPlayer");
    }
    // A template without the player (or none at all) still gives a working one.
    if (!_instance && made)
        made->AddComponent<BackGroundSoundPlayer>();
    return _instance.Get();
}

void BackGroundSoundPlayer::OnCreated()
{
    Time::SetTargetFrameRate(60);
    if (!Core::ClaimSingleInstance(_instance, *this, Core::Surplus::Component))
        return;
    // NOTE: a player placed in a scene (not made from the template) needs its source too, or
    // every scene's music would be dropped.
    AudioSource* source = GetComponent<AudioSource>();
    if (!source) {
        source = object()->AddComponent<AudioSource>();
        source->SetLoop(true);
    }
    audioSource = source;
    World::Current().DontDestroyOnLoad(object());
}

void BackGroundSoundPlayer::setClip(std::shared_ptr<AudioClip> clip, float volume)
{
    if (!audioSource)
        return;
    if (audioSource->clip() != clip) {
        // Changing the clip stops the old music; the new one has to be started.
        audioSource->SetClip(clip);
        if (clip)
            audioSource->Play();
    }
    audioSource->SetVolume(volume);
}

void BackgroundSound_::OnCreated()
{
    if (BackGroundSoundPlayer* player = BackGroundSoundPlayer::Instance())
        player->setClip(backgroundSoundClip, volume);
}
