/*
 * Advances a playback clock by frame time while playing and applies a wrap rule once it reaches
 * the duration. An asset's length is copied into the director when it is set and again on each
 * play, so a length set by hand lasts only while no asset is held. Starting without a new asset
 * keeps the current time; enabling with auto-play and disabling both reset it to 0.
 */
#include "engine/animation/playable_director.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/time.h"

namespace engine {

namespace {
// Infinity becomes 0 too; as a duration it would never be reached.
float NonNegative(float s) { return std::isfinite(s) ? std::max(0.f, s) : 0.f; }
} // namespace

std::shared_ptr<TimelineAsset> TimelineAsset::FromJson(std::string_view text, std::string name)
{
    auto t = std::make_shared<TimelineAsset>();
    t->SetName(name);
    JsonNode duration = JsonNode::Parse(text).node["duration"];
    if (duration.IsNumber())
        t->seconds = NonNegative(duration.AsFloat());
    else
        Log::Warning("TimelineAsset \"" + name + "\": no duration");
    return t;
}

std::shared_ptr<TimelineAsset> TimelineAsset::WithDuration(std::string name, float seconds)
{
    auto t = std::make_shared<TimelineAsset>();
    t->SetName(std::move(name));
    t->seconds = NonNegative(seconds);
    return t;
}

void PlayableDirector::SetPlayableAsset(std::shared_ptr<TimelineAsset> a)
{
    // A null asset leaves the previous duration in place.
    asset = std::move(a);
    if (asset)
        durationSeconds = asset->duration();
}

void PlayableDirector::Play()
{
    // A loaded asset is the source of truth for the length; the plain field serves without one.
    if (asset)
        durationSeconds = asset->duration();
    playState = PlayState::Playing;
}

void PlayableDirector::Play(std::shared_ptr<TimelineAsset> a)
{
    SetPlayableAsset(std::move(a));
    currentTime = 0;
    Play();
}

void PlayableDirector::Pause() { playState = PlayState::Paused; }

void PlayableDirector::Stop()
{
    playState = PlayState::Paused;
    currentTime = 0;
}

// Depends on the duration already being set: with 2 s, 5 becomes 2; with 0 s, every time becomes
// 0.
void PlayableDirector::SetTime(float t) { currentTime = std::min(NonNegative(t), durationSeconds); }

void PlayableDirector::SetDuration(float seconds) { durationSeconds = NonNegative(seconds); }

void PlayableDirector::OnEnabled()
{
    if (playOnEnable) {
        currentTime = 0;
        Play();
    }
}

void PlayableDirector::OnDisabled() { Stop(); }

void PlayableDirector::OnFrame()
{
    if (playState != PlayState::Playing)
        return;
    currentTime += Time::deltaTime();
    if (currentTime < durationSeconds)
        return;
    switch (wrap) {
    case DirectorWrapMode::Hold:
        currentTime = durationSeconds; // stays on the last frame, still playing
        break;
    case DirectorWrapMode::Loop:
        // Keeps the overshoot: 5.5 s into a 2 s timeline gives 1.5. The zero check matters because
        // fmod by 0 yields NaN.
        currentTime = durationSeconds > 0 ? std::fmod(currentTime, durationSeconds) : 0;
        break;
    case DirectorWrapMode::None:
        // Time reads 0 after a finished run, not the duration.
        Stop();
        break;
    }
}

bool FieldTraits<DirectorWrapMode>::Read(const JsonNode& j, DirectorWrapMode& v, const FieldContext&)
{
    if (j.IsNumber()) {
        int n = ClampedNumber<int>(j);
        // Numbers follow the enum's order, so reordering it changes what existing files mean. On
        // false, v is left untouched.
        if (n < 0 || n > 2)
            return false;
        v = static_cast<DirectorWrapMode>(n);
        return true;
    }
    if (!j.IsString())
        return false;
    const std::string s = j.AsString();
    if (s == "Hold")
        v = DirectorWrapMode::Hold;
    else if (s == "Loop")
        v = DirectorWrapMode::Loop;
    else if (s == "None")
        v = DirectorWrapMode::None;
    else
        return false;
    return true;
}

JsonNode FieldTraits<DirectorWrapMode>::Write(const DirectorWrapMode& v)
{
    switch (v) {
    case DirectorWrapMode::Hold:
        return "Hold";
    case DirectorWrapMode::Loop:
        return "Loop";
    case DirectorWrapMode::None:
        break;
    }
    return "None";
}

} // namespace engine
