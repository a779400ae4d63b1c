#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/asset.h"
#include "engine/core/component.h"
#include "engine/core/fields.h"

namespace engine {

// A timeline as the player needs it headless: how long it runs. What it drives is content.
class TimelineAsset : public Asset {
public:
    // {"duration": seconds}. Never null: bad text logs one line and gives a timeline of 0 s.
    static std::shared_ptr<TimelineAsset> FromJson(std::string_view text, std::string name);
    static std::shared_ptr<TimelineAsset> WithDuration(std::string name, float seconds);

    float duration() const { return seconds; }

private:
    float seconds = 0;
};

// What the player does when its time reaches the duration.
enum class DirectorWrapMode { Hold, Loop, None };

enum class PlayState { Paused, Playing };

// Plays a timeline for its duration in frame time.
class PlayableDirector : public Component {
public:
    template <class T>
    static void Describe(Fields<T>& f)
    {
        f.Field("playableAsset", &PlayableDirector::asset);
        f.Field("duration", &PlayableDirector::durationSeconds);
        f.Field("wrapMode", &PlayableDirector::wrap);
        f.Field("playOnAwake", &PlayableDirector::playOnEnable);
    }

    // Plays from the time it was paused at, or from 0 after a stop.
    void Play();
    // Takes the asset's duration, then plays it from 0.
    void Play(std::shared_ptr<TimelineAsset> asset);
    void Pause();
    void Resume() { Play(); }
    // Back to 0, not playing.
    void Stop();

    PlayState state() const { return playState; }
    float time() const { return currentTime; }
    void SetTime(float t);
    float duration() const { return durationSeconds; }
    void SetDuration(float seconds);
    DirectorWrapMode wrapMode() const { return wrap; }
    void SetWrapMode(DirectorWrapMode m) { wrap = m; }
    bool playOnAwake() const { return playOnEnable; }
    void SetPlayOnAwake(bool p) { playOnEnable = p; }
    const std::shared_ptr<TimelineAsset>& playableAsset() const { return asset; }
    void SetPlayableAsset(std::shared_ptr<TimelineAsset> a);

    void OnEnabled() override;
    void OnDisabled() override;
    void OnFrame() override;

private:
    std::shared_ptr<TimelineAsset> asset;
    float durationSeconds = 0;
    DirectorWrapMode wrap = DirectorWrapMode::None;
    // Off unless a file asks: a timeline that starts on its own at scene load is rarely wanted.
    bool playOnEnable = false;
    PlayState playState = PlayState::Paused;
    float currentTime = 0;
};

// "Hold", "Loop" or "None" in files (or the enum's number).
template <>
struct FieldTraits<DirectorWrapMode> {
    static bool Read(const JsonNode& j, DirectorWrapMode& v, const FieldContext&);
    static JsonNode Write(const DirectorWrapMode& v);
    static void Copy(DirectorWrapMode& d, const DirectorWrapMode& s, const FieldContext&) { d = s; }
};

} // namespace engine
