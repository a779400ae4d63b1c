#include "core/framework/sound_manager.h"

#include "engine/content/resources.h"

using namespace engine;

namespace Core::Systems {

void SoundManager::Describe(Fields<SoundManager>& f) { f.Field("player", &SoundManager::player); }

void SoundManager::Init()
{
    player = GetComponent<AudioSource>();
    if (!player) {
        AudioSource* source = gameObject().AddComponent<AudioSource>();
        source->SetPlayOnAwake(false);
        player = source;
    }
    Sounds.clear();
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

std::shared_ptr<AudioClip> SoundManager::GetAudioClip(const std::string& id)
{
    if (id.empty())
        return nullptr;
    if (auto it = Sounds.find(id); it != Sounds.end())
        return it->second;
    auto clip = Resources::Load<AudioClip>(id);
    if (clip)
        Sounds[id] = clip;
    return clip;
}

std::string SoundManager::GetAudioKey(const std::string& id, const std::string& defaultId)
{
    if (GetAudioClip(id))
        return id;
    if (GetAudioClip(defaultId))
        return defaultId;
    return {};
}

} // namespace Core::Systems
