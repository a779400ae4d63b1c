/*
 * Raises an object's audio source from quiet to full volume when the object starts, and plays
 * one-shot clips through it, found by key or handed in directly. The source is looked up at
 * creation, and the sound methods do nothing without one. Library volumes are shared state: the
 * start routine writes them and keyed playback reads them, so a keyed sound asked for in the first
 * two seconds plays at volume 0.
 */
#include "core/framework/audio_system.h"

#include "engine/core/time.h"
#include "engine/math/mathf.h"

using engine::AudioClip;
using engine::AudioSource;
using engine::Fields;
using engine::JsonNode;
using engine::NextFrame;
using engine::Ref;
using engine::Routine;
using engine::Seconds;
using engine::Time;

namespace {
constexpr float FADE_START = 0.2f;
constexpr float LIBRARY_QUIET_SECONDS = 2;
} // namespace

namespace Core::Systems {

void IAudioSystem::OnCreated()
{
    if (!library.empty())
        StartCoroutine(QuietLibraryAtStart());
    audioSource = GetComponent<AudioSource>();
}

Routine IAudioSystem::QuietLibraryAtStart()
{
    // NOTE: afterwards every entry is at 1, whatever volume the scene gave it.
    for (auto& entry : library)
        entry.volume = 0;
    co_await Seconds{LIBRARY_QUIET_SECONDS};
    for (auto& entry : library)
        entry.volume = 1;
}

void IAudioSystem::OnFirstFrame()
{
    if (audioSource)
        StartCoroutine(FadeAudioSource::StartFade(audioSource, 1, 1));
}

void IAudioSystem::MuteSound()
{
    if (audioSource)
        audioSource->SetVolume(0);
}

void IAudioSystem::PlaySound()
{
    if (audioSource)
        audioSource->SetVolume(1);
}

// The pointer leads into `library`, so it must not be kept across a change to that vector.
const IAudioClip* IAudioSystem::GetIAudioClip(const std::string& key) const
{
    for (const auto& entry : library)
        if (entry.key == key)
            return &entry;
    return nullptr;
}

void IAudioSystem::PlayOneShot(const std::string& key)
{
    if (const IAudioClip* entry = GetIAudioClip(key))
        PlayOneShot(entry->clip, entry->volume);
}

void IAudioSystem::PlayOneShot(std::shared_ptr<AudioClip> clip, float volume)
{
    if (clip && audioSource)
        audioSource->PlayOneShot(std::move(clip), volume);
}

void IAudioSystem::OnSceneLoaded(ISceneHost* host, JsonNode) { interactiveSystem = host; }

} // namespace Core::Systems

Routine FadeAudioSource::StartFade(Ref<AudioSource> source, float duration, float targetVolume)
{
    float elapsed = 0;
    for (;;) {
        if (!source)
            co_return;
        elapsed += Time::deltaTime();
        // Tested before the division below, so a duration of 0 sets the target at once.
        if (elapsed >= duration) {
            source->SetVolume(targetVolume);
            co_return;
        }
        // With duration 1 and target 1, 0.5 s in gives 0.2 + 0.8 * 0.5 = 0.6.
        source->SetVolume(engine::Mathf::Lerp(FADE_START, targetVolume, elapsed / duration));
        co_await NextFrame{};
    }
}

void FadeOutSound::OnFirstFrame()
{
    Ref<AudioSource> source = GetComponent<AudioSource>();
    if (source)
        StartCoroutine(FadeAudioSource::StartFade(source, 1, 1));
}
