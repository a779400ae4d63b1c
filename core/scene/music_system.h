#pragma once

#include <memory>
#include <vector>

#include "core/scene/io_simple_tap.h"
#include "engine/audio/audio.h"
#include "engine/core/routine.h"
#include "engine/render/sprite.h"

// The music toy: each tap changes the track after a short busy wait; the body shows the track's
// sprite and the music child plays its clip. Track 3 is the silent one.
class MusicSystem : public IOSimpleTap {
public:
    // The track that plays nothing: muted, idle, no particles.
    static constexpr int SILENT_TRACK = 3;

    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        IOSimpleTap::Describe(f);
        f.Field("delay", &MusicSystem::delay);
        f.Field("index", &MusicSystem::index);
        f.Field("sp", &MusicSystem::sp);
        f.Field("body", &MusicSystem::body);
        f.Field("music", &MusicSystem::music);
        f.Field("particals", &MusicSystem::particals);
        f.Field("audios", &MusicSystem::audios);
    }

    // The tap object's set-up, then the current track shown and played.
    void Init() override;
    // The tap object's step, then busy (no touch) for `delay` seconds, after which the next track
    // plays. Always consumes the tap.
    bool OnTap(engine::Vector2 worldPoint, int pointerId) override;

    float delay = 2; // seconds
    int index = 0;   // the current track
    // Parallel lists, one entry per track, set on the scene object.
    std::vector<std::shared_ptr<engine::Sprite>> sp;
    engine::Ref<engine::SceneObject> body;
    engine::Ref<engine::SceneObject> music;
    engine::Ref<engine::SceneObject> particals;
    std::vector<std::shared_ptr<engine::AudioClip>> audios;

protected:
    engine::Routine NextTrack();
    // Sprite and clip of `index`; an entry a list does not have is logged and left as it was.
    void ShowTrack();
    engine::AudioSource* MusicSource() const;
};
