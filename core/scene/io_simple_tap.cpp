/*
 * Steps an object through numbered states, one per tap, and keeps picture, sound and saved state
 * in line with currentState. OnTap advances the number, UpdateState wraps it and shows it, and
 * TapTapSound then plays the entry at that index, so the wrap has to come before the sound. Init
 * chooses between two sound paths: an AudioSource of the object's own with clips held in tapClips,
 * or one-shots through the host. Loading a state goes through UpdateState alone and is therefore
 * silent.
 */
#include "core/scene/io_simple_tap.h"

#include <algorithm>
#include <limits>

#include "core/framework/sound_manager.h"
#include "core/scene/interactive_system.h"
#include "engine/animation/animator.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"

using engine::Animator;
using engine::AudioSource;
using engine::JsonNode;
using engine::Log;
using engine::MessageArg;
using engine::SceneObject;
using engine::Vector2;

void IOSimpleTap::OnCreated()
{
    IOSimple::OnCreated();
    RegisterMethod("PlayAnimationSound", [this](const MessageArg& arg) {
        const std::string* name = std::get_if<std::string>(&arg);
        PlayAnimationSound(name ? *name : std::string());
    });
}

void IOSimpleTap::Init()
{
    IOSimple::Init();
    // Cleared after the base Init, which would otherwise fill the empty ids with its defaults
    // again.
    pickSound.clear();
    dropSound.clear();
    if (!animator)
        animator = GetComponent<Animator>();
    // One object per state fixes the count, whatever totalStates was configured.
    if (!States.empty())
        totalStates = static_cast<int>(States.size());
    // Shows the initial state without advancing it or playing its sound.
    if (simulateTapOnStart)
        UpdateState();

    if (taptapSounds.empty())
        return;
    Core::Systems::SoundManager* audio = iSystem ? iSystem->Audio() : nullptr;
    bool anyLoops = std::any_of(taptapSounds.begin(), taptapSounds.end(), [](const AudioObject& a) { return a.Loop(); });
    if (anyLoops) {
        // A looping state sound needs a source of the object's own: one-shots cannot loop.
        tapClips.clear();
        // Each key is loaded once even when several states share it; a null clip is stored when
        // there is no audio host, and TapTapSound treats it as silence.
        for (const AudioObject& a : taptapSounds)
            if (!a.Key.empty() && !tapClips.contains(a.Key))
                tapClips[a.Key] = audio ? audio->GetAudioClip(a.Key) : nullptr;
        AudioSource* source = object()->AddComponent<AudioSource>();
        source->SetPlayOnAwake(false);
        audioS = source;
    }
    // With an own source the keys stay as configured, because tapClips is looked up by them; only
    // the one-shot path needs resolved keys.
    if (audioS || !audio)
        return;
    for (AudioObject& a : taptapSounds)
        a.Key = audio->GetAudioKey(a.Key);
}

void IOSimpleTap::UpdateState()
{
    // A saved state may be negative (or any number at all): the C++ remainder keeps the sign, so
    // it is wrapped into 0 .. totalStates - 1 before it indexes anything.
    if (totalStates > 0)
        currentState = ((currentState % totalStates) + totalStates) % totalStates;
    // State objects take precedence over the animator. With three states, a saved -4 gives
    // remainder -1, then 2, so only the third object is active.
    if (!States.empty()) {
        for (size_t i = 0; i < States.size(); ++i)
            if (SceneObject* s = States[i].Get())
                s->SetActive(static_cast<int>(i) == currentState);
        return;
    }
    Animator* a = animator.Get();
    if (!a)
        return;
    std::string stateName = "anim" + std::to_string(currentState);
    // The range check is still needed: with totalStates at 0 nothing was wrapped, and there may be
    // fewer triggers than states. State 2 without a trigger entry plays "anim2".
    if (currentState >= 0 && currentState < static_cast<int>(tapTriggers.size())) {
        const std::string& trigger = tapTriggers[static_cast<size_t>(currentState)];
        if (trigger.empty())
            a->Play(stateName);
        a->SetTrigger(trigger);
    } else {
        a->Play(stateName);
    }
}

void IOSimpleTap::PlayAnimationSound(const std::string&) {}

bool IOSimpleTap::OnTap(Vector2 worldPoint, int)
{
    // Checked before anything changes, so a refused tap leaves state and sound alone.
    for (auto& child : children)
        if (IObject* c = child.Get(); c && c->IsOverlapPoint(worldPoint))
            return false;
    // A state from a damaged file may sit at the top of the int range; the step must not overflow.
    currentState = currentState == std::numeric_limits<int>::max() ? 0 : currentState + 1;
    UpdateState();
    TapTapSound();
    if (AudioSource* s = audio3D.Get())
        s->SetEnabled(!s->enabled());
    return true;
}

void IOSimpleTap::TapTapSound()
{
    AudioSource* source = audioS.Get();
    // Stopped before the range check, so moving to a state without a sound also ends the previous
    // state's loop.
    if (source) {
        source->Stop();
        source->SetClip(nullptr);
    }
    if (currentState < 0 || currentState >= static_cast<int>(taptapSounds.size())) {
        Log::Warning("'" + object()->name() + "' has no sound for state " + std::to_string(currentState));
        return;
    }
    const AudioObject& entry = taptapSounds[static_cast<size_t>(currentState)];
    if (source) {
        auto it = tapClips.find(entry.Key);
        if (it == tapClips.end() || !it->second)
            return;
        source->SetClip(it->second);
        source->SetLoop(entry.Loop());
        source->SetVolume(entry.volume);
        source->Play();
        return;
    }
    if (iSystem && iSystem->Audio())
        iSystem->Audio()->PlayOneShot(entry.Key, 1);
}

JsonNode IOSimpleTap::ToJSON(JsonNode)
{
    // Starts from a fresh object instead of the caller's node, so name and state are saved even
    // when the base adds nothing.
    JsonNode node = IOSimple::ToJSON(JsonNode::Object());
    node.Set("name", object()->name());
    node.Set("state", std::to_string(currentState));
    return node;
}

void IOSimpleTap::FromJSON(JsonNode node)
{
    // A node without "state" keeps the current one.
    if (!node.HasKey("state"))
        return;
    currentState = node["state"].AsInt();
    UpdateState();
}

IObject* IOSimpleTap::OnPointerDown(Vector2 worldPoint, int pointerId)
{
    // The base would still claim the pointer for a static object, so null has to be returned here.
    return isStatic ? nullptr : IOSimple::OnPointerDown(worldPoint, pointerId);
}

IObject* IOSimpleTap::OnPointerDrag(Vector2 worldPoint, int pointerId)
{
    return isStatic ? nullptr : IOSimple::OnPointerDrag(worldPoint, pointerId);
}

IObject* IOSimpleTap::OnPointerUp(Vector2 worldPoint, int pointerId)
{
    return isStatic ? nullptr : IOSimple::OnPointerUp(worldPoint, pointerId);
}
