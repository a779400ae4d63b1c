#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio.h"

struct Mix_Chunk;

namespace engine {

// Plays what the audio sources ask for through SDL_mixer: drains AudioSource::DrainEvents() and
// keeps each playing channel's volume at source volume x listener volume (0 when muted).
//
// A source's clip and each of its one-shots get a channel of their own; Stop halts all of them.
// Sound files are decoded once per path and kept until Close (a chunk must outlive every channel
// that may still be mixing it). Pitch is not applied: SDL_mixer has no resampling per channel.
class DesktopAudio {
public:
    DesktopAudio() = default;
    ~DesktopAudio();
    DesktopAudio(const DesktopAudio&) = delete;
    DesktopAudio& operator=(const DesktopAudio&) = delete;

    // Opens the audio device. Without one (no sound card, a headless box) the run goes on silent:
    // one log line, and Update only drains.
    bool Open();
    void Close();
    bool isOpen() const { return open; }

    // Once per frame, after the game has run.
    void Update();
    // The whole mix pauses with the application and comes back as it was (channels a source had
    // paused stay paused).
    void SetApplicationPaused(bool paused);

    // What plays for a source: channels that are mixing its clip or one-shots.
    int PlayingChannels(int sourceId) const;
    // 0..1, as last set on the mixer, of the first channel playing for the source; -1 if none.
    float ChannelVolume(int sourceId) const;

    static constexpr int INITIAL_CHANNELS = 16;
    static constexpr int MAX_CHANNELS = 256;

private:
    struct Channel {
        int sourceId = 0; // 0: free
        bool clip = false; // the source's clip, not a one-shot
        bool sourcePaused = false;
        float volumeScale = 1;
    };

    void Apply(const AudioEvent& e);
    int Start(const AudioEvent& e, bool clip);
    Mix_Chunk* Chunk(const std::string& file);
    void SetVolume(int channel, float volume);
    bool Playing(int channel) const;
    float SourceVolume(int sourceId) const;

    bool open = false;
    bool appPaused = false;
    std::vector<Channel> channels;
    std::unordered_map<std::string, Mix_Chunk*> chunks; // null: failed once, not tried again
};

} // namespace engine
