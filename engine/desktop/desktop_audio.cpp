/*
 * Turns the audio sources' queued events into SDL_mixer channels and keeps their volumes current.
 * Each entry of the channel list describes the mixer channel with the same number, so the list has
 * to grow together with the mixer. Update first applies the events, which start, halt or pause
 * channels, and then refreshes the volume of whatever still plays. Two kinds of pause, one per
 * source and one for the whole application, are tracked separately so that ending one does not
 * undo the other.
 */
#include "engine/desktop/desktop_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/content/resources.h"
#include "engine/core/log.h"

namespace engine {

DesktopAudio::~DesktopAudio() { Close(); }

bool DesktopAudio::Open()
{
    if (open)
        return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warning(std::string("audio: no sound device, playing silently (") + SDL_GetError() + ")");
        return false;
    }
    Mix_Init(MIX_INIT_OGG);
    // On failure the steps already taken are undone here, because Close does nothing while open is
    // false.
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        Log::Warning(std::string("audio: no sound device, playing silently (") + Mix_GetError() + ")");
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // Sized by what the mixer really allocated, since its channel numbers index this list.
    channels.assign(static_cast<std::size_t>(Mix_AllocateChannels(INITIAL_CHANNELS)), Channel{});
    open = true;
    appPaused = false;
    return true;
}

void DesktopAudio::Close()
{
    if (!open)
        return;
    // NOTE: halt before freeing: the mixer thread may be reading a chunk right now.
    Mix_HaltChannel(-1);
    // Null entries mark files that failed to load and have nothing to free.
    for (auto& [path, chunk] : chunks)
        if (chunk)
            Mix_FreeChunk(chunk);
    chunks.clear();
    channels.clear();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    open = false;
}

Mix_Chunk* DesktopAudio::Chunk(const std::string& file)
{
    // A hit may be null: a file that failed is remembered, so its warning is logged once and not
    // at every play.
    if (auto it = chunks.find(file); it != chunks.end())
        return it->second;
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path path = file;
    // A relative path is tried from the working directory first and then under the content root.
    // The error code keeps a failed check from throwing.
    if (path.is_relative() && !fs::exists(path, ec))
        path = Resources::ContentRoot() / path;
    Mix_Chunk* chunk = Mix_LoadWAV(path.string().c_str());
    if (!chunk)
        Log::Warning("audio: cannot play \"" + file + "\": " + Mix_GetError());
    chunks[file] = chunk;
    return chunk;
}

// SDL_mixer counts a paused channel as playing, which is how UnPause still finds the channels that
// Pause stopped.
bool DesktopAudio::Playing(int channel) const { return open && Mix_Playing(channel) != 0; }

void DesktopAudio::SetVolume(int channel, float volume)
{
    // The clamp also matters below zero, where Mix_Volume would only query the level and change
    // nothing. A volume of 0.5 becomes 64 of 128.
    int v = static_cast<int>(std::lround(std::clamp(volume, 0.f, 1.f) * MIX_MAX_VOLUME));
    Mix_Volume(channel, v);
}

float DesktopAudio::SourceVolume(int sourceId) const
{
    // A muted source gives 0, while -1 means that no such source exists any more; Update treats
    // the two differently.
    for (const AudioSource* s : AudioSource::All())
        if (s->GetInstanceID() == sourceId)
            return s->mute() ? 0.f : s->volume();
    return -1;
}

int DesktopAudio::Start(const AudioEvent& e, bool clip)
{
    if (!e.clip || e.clip->filePath().empty())
        return -1; // a clip that is only a length plays silence
    Mix_Chunk* chunk = Chunk(e.clip->filePath());
    if (!chunk)
        return -1;
    // For SDL_mixer -1 repeats without end and 0 plays once; one-shots ignore the loop flag.
    int loops = clip && e.loop ? -1 : 0;
    int ch = Mix_PlayChannel(-1, chunk, loops);
    // No channel was free, so the pool doubles, 16 to 32 and on to 256, and the play is tried once
    // more.
    if (ch < 0 && static_cast<int>(channels.size()) < MAX_CHANNELS) {
        int more = std::min<int>(MAX_CHANNELS, static_cast<int>(channels.size()) * 2);
        channels.resize(static_cast<std::size_t>(Mix_AllocateChannels(more)));
        ch = Mix_PlayChannel(-1, chunk, loops);
    }
    if (ch < 0) {
        // Hundreds of sounds at once: the newest is the one to lose.
        return -1;
    }
    // Taken only after the list may have been resized, which would leave an earlier reference
    // dangling.
    Channel& c = channels[static_cast<std::size_t>(ch)];
    c = {e.sourceId, clip, false, clip ? 1.f : e.volumeScale};
    float source = SourceVolume(e.sourceId);
    // The volume is set right away, not left for the next Update. A source that is gone gives -1,
    // raised to 0 here.
    SetVolume(ch, std::max(0.f, source) * c.volumeScale * AudioListener::volume());
    // A sound started while the application is paused waits; its sourcePaused is false, so the
    // application's resume starts it.
    if (appPaused)
        Mix_Pause(ch);
    return ch;
}

void DesktopAudio::Apply(const AudioEvent& e)
{
    // The Playing test is needed because a sound that ran out keeps its sourceId in the list until
    // the channel is reused.
    auto each = [&](auto&& fn) {
        for (std::size_t i = 0; i < channels.size(); ++i)
            if (channels[i].sourceId == e.sourceId && Playing(static_cast<int>(i)))
                fn(static_cast<int>(i), channels[i]);
    };
    switch (e.kind) {
    case AudioEvent::Kind::Play:
        // Only the source's previous clip is cut off; its one-shots play on.
        each([](int ch, Channel& c) {
            if (c.clip) {
                Mix_HaltChannel(ch);
                c.sourceId = 0;
            }
        });
        Start(e, true);
        break;
    case AudioEvent::Kind::OneShot:
        Start(e, false);
        break;
    case AudioEvent::Kind::Stop:
        each([](int ch, Channel& c) {
            Mix_HaltChannel(ch);
            c.sourceId = 0;
        });
        break;
    case AudioEvent::Kind::EndClip:
        each([](int ch, Channel& c) {
            if (c.clip) {
                Mix_HaltChannel(ch);
                c.sourceId = 0;
            }
        });
        break;
    case AudioEvent::Kind::Pause:
        each([](int ch, Channel& c) {
            c.sourcePaused = true;
            Mix_Pause(ch);
        });
        break;
    case AudioEvent::Kind::UnPause:
        each([this](int ch, Channel& c) {
            c.sourcePaused = false;
            // While the application is paused only the flag is cleared, and
            // SetApplicationPaused(false) resumes the channel later.
            if (!appPaused)
                Mix_Resume(ch);
        });
        break;
    }
}

void DesktopAudio::Update()
{
    // Drained even without a device, so that events do not pile up during a silent run.
    std::vector<AudioEvent> events = AudioSource::DrainEvents();
    if (!open)
        return;
    for (const AudioEvent& e : events)
        Apply(e);
    // Volumes move while sounds play (fades, the listener's setting): follow them every frame.
    const float listener = AudioListener::volume();
    for (std::size_t i = 0; i < channels.size(); ++i) {
        Channel& c = channels[i];
        if (c.sourceId == 0 || !Playing(static_cast<int>(i)))
            continue;
        float source = SourceVolume(c.sourceId);
        // Once its source is gone, a sound keeps the last volume it was given.
        if (source >= 0)
            SetVolume(static_cast<int>(i), source * c.volumeScale * listener);
    }
}

void DesktopAudio::SetApplicationPaused(bool paused)
{
    // Callers may pass the current state every frame; only a change touches the mixer.
    if (!open || paused == appPaused)
        return;
    appPaused = paused;
    for (std::size_t i = 0; i < channels.size(); ++i) {
        int ch = static_cast<int>(i);
        if (paused)
            Mix_Pause(ch);
        else if (!channels[i].sourcePaused)
            Mix_Resume(ch);
    }
}

int DesktopAudio::PlayingChannels(int sourceId) const
{
    // Paused channels are counted too.
    int n = 0;
    for (std::size_t i = 0; i < channels.size(); ++i)
        if (channels[i].sourceId == sourceId && Playing(static_cast<int>(i)))
            ++n;
    return n;
}

float DesktopAudio::ChannelVolume(int sourceId) const
{
    // A volume of -1 makes Mix_Volume report the level without changing it; 64 comes back as 0.5.
    for (std::size_t i = 0; i < channels.size(); ++i)
        if (channels[i].sourceId == sourceId && Playing(static_cast<int>(i)))
            return static_cast<float>(Mix_Volume(static_cast<int>(i), -1)) / MIX_MAX_VOLUME;
    return -1;
}

} // namespace engine
