#include "core/framework/sound_manager.h"

#include "engine/content/resources.h"

using engine::AudioClip;
using engine::AudioSource;
using engine::Fields;
using engine::Resources;
using engine::Routine;
using engine::Seconds;

namespace Core::Systems {

void SoundManager::Init()
{
    player = GetComponent<AudioSource>();
    // NOTE: the host makes "AudioSystem" as an empty child of the camera; without a source of its
    // own every effect of the scene would be lost.
    if (!player) {
        AudioSource* source = object()->AddComponent<AudioSource>();
        source->SetPlayOnAwake(false);
        player = source;
    }
    Sounds.clear();
}

std::shared_ptr<AudioClip> SoundManager::GetAudioClip(const std::string& id)
{
    if (id.empty())
        return nullptr;
    if (auto it = Sounds.find(id); it != Sounds.end())
        return it->second;
    // A miss is not cached: the next call looks again (ids that do not exist are rare and cheap).
    auto clip = Resources::Load<AudioClip>(id);
    if (clip)
        Sounds[id] = clip;
    return clip;
}

std::shared_ptr<AudioClip> SoundManager::GetAudioClip(const std::string& id, const std::string& defaultId)
{
    if (auto clip = GetAudioClip(id))
        return clip;
    return GetAudioClip(defaultId);
}

std::string SoundManager::GetAudioKey(const std::string& id, const std::string& defaultId)
{
    if (GetAudioClip(id))
        return id;
    if (GetAudioClip(defaultId))
        return defaultId;
    return {};
}

void SoundManager::PlayOneShot(std::shared_ptr<AudioClip> clip, float volume)
{
    if (!clip || audioDisabled || !player)
        return;
    player->Stop();
    player->SetVolume(volume);
    player->PlayOneShot(std::move(clip));
}

void SoundManager::PlayOneShot(const std::string& id, float volume)
{
    if (audioDisabled)
        return;
    auto it = Sounds.find(id);
    if (it != Sounds.end())
        PlayOneShot(it->second, volume);
}

void SoundManager::Stop()
{
    if (player)
        player->Stop();
}

bool SoundManager::IsPlaying() const { return player && player->isPlaying(); }

void SoundManager::SFXSounds(bool on)
{
    if (player)
        player->SetVolume(on ? 1.f : 0.f);
}

Routine SoundManager::DisableSoundFor(float seconds)
{
    if (player)
        player->SetVolume(0);
    audioDisabled = true;
    co_await Seconds{seconds};
    audioDisabled = false;
    if (player)
        player->SetVolume(1);
}

} // namespace Core::Systems
