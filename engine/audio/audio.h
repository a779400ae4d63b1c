#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/component.h"
#include "engine/core/fields.h"

namespace engine {

// A sound: its length in seconds and, when it has one, the file the front-end plays. A clip may be
// only a length (content without sound files, tests).
class AudioClip : public Asset {
public:
    // Reads the length from a WAV file's header. Anything else (a missing file, another format, a
    // broken header): one log line and null.
    static std::shared_ptr<AudioClip> FromFile(const std::string& path);
    static std::shared_ptr<AudioClip> WithLength(std::string name, float seconds);

    float length() const { return seconds; }
    const std::string& filePath() const { return file; } // empty for a clip that is only a length

private:
    float seconds = 0;
    std::string file;
};

// What happened to a source, for the front-end that makes the sound.
struct AudioEvent {
    // Stop ends the clip and the one-shots; EndClip the clip only (its clip was changed). A clip or
    // one-shot that reaches its end sends nothing: the front-end's own playback ends there too.
    enum class Kind { Play, OneShot, Stop, EndClip, Pause, UnPause };
    Kind kind = Kind::Play;
    int sourceId = 0; // the source's instance id
    std::shared_ptr<AudioClip> clip; // Play and OneShot
    float volumeScale = 1; // OneShot; the source's own volume applies on top
    bool loop = false;     // Play
};

// Plays one clip (looping or not) with any number of one-shots layered over it. Headless: times
// advance by frame time; the desktop front-end drains the events and mixes what plays.
class AudioSource : public Component {
public:
    template <class T>
    static void Describe(Fields<T>& f)
    {
        f.Field("clip", &AudioSource::clipAsset);
        f.Field("volume", &AudioSource::vol);
        f.Field("mute", &AudioSource::muted);
        f.Field("loop", &AudioSource::looping);
        f.Field("playOnAwake", &AudioSource::playOnEnable);
        f.Field("pitch", &AudioSource::pitchScale);
    }

    // Every enabled source on an active object, in the order they were enabled.
    static const std::vector<AudioSource*>& All();
    // Events since the last drain, oldest first. Bounded: without a front-end to drain them the
    // oldest are dropped.
    static std::vector<AudioEvent> DrainEvents();

    // Restarts the clip from 0. Nothing without a clip or on a disabled source.
    void Play();
    // Ends the clip and every one-shot.
    void Stop();
    void Pause();
    void UnPause();
    // Plays the clip once over whatever plays, at volume() * volumeScale. Null plays nothing.
    void PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1);

    // The clip or any one-shot plays (not while paused).
    bool isPlaying() const;
    // Seconds into the clip.
    float time() const { return clipTime; }
    void SetTime(float t);

    const std::shared_ptr<AudioClip>& clip() const { return clipAsset; }
    // Another clip (or none) stops the one that plays, as on devices.
    void SetClip(std::shared_ptr<AudioClip> c);
    float volume() const { return std::clamp(vol, 0.f, 1.f); } // files may hold anything
    void SetVolume(float v);
    bool mute() const { return muted; }
    void SetMute(bool m) { muted = m; }
    bool loop() const { return looping; }
    void SetLoop(bool l) { looping = l; }
    bool playOnAwake() const { return playOnEnable; }
    void SetPlayOnAwake(bool p) { playOnEnable = p; }
    float pitch() const { return pitchScale; }
    void SetPitch(float p);
    int oneShotCount() const { return static_cast<int>(oneShots.size()); }

    ~AudioSource() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnFrame() override;

private:
    struct OneShot {
        std::shared_ptr<AudioClip> clip;
        float volumeScale = 1;
        float time = 0;
    };

    void Emit(AudioEvent::Kind kind, std::shared_ptr<AudioClip> c = nullptr, float scale = 1);
    void Unlist();

    std::shared_ptr<AudioClip> clipAsset;
    float vol = 1;
    bool muted = false;
    bool looping = false;
    // Devices default to it: a source added at run time with a clip plays whenever it is shown.
    bool playOnEnable = true;
    float pitchScale = 1;
    bool clipPlaying = false;
    bool paused = false;
    float clipTime = 0;
    std::vector<OneShot> oneShots;
    bool listed = false;
};

// The ear of the scene; one global volume scales everything.
class AudioListener : public Component {
public:
    static float volume();
    static void SetVolume(float v); // clamped to 0..1
};

// Registers "AudioSource" and "AudioListener".
void RegisterAudioComponents();

} // namespace engine
