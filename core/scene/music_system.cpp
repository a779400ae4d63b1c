/*
 * Steps a toy through its tracks: OnTap shuts the touch collider and starts NextTrack, which after
 * the wait opens it again, moves the index on and has ShowTrack set the sprite and clip. The
 * collider serves as the busy flag, so no second wait is started by touch while one runs. Mute,
 * animation and particles are set in NextTrack, not in ShowTrack.
 */
#include "core/scene/music_system.h"

#include "engine/animation/animator.h"
#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "engine/render/sprite_renderer.h"

using engine::Animator;
using engine::AudioSource;
using engine::Collider2D;
using engine::Log;
using engine::Routine;
using engine::SceneObject;
using engine::Seconds;
using engine::SpriteRenderer;
using engine::Vector2;

void MusicSystem::Init()
{
    IOSimpleTap::Init();
    ShowTrack();
}

bool MusicSystem::OnTap(Vector2 worldPoint, int pointerId)
{
    IOSimpleTap::OnTap(worldPoint, pointerId);
    if (Collider2D* touch = TouchCollider())
        touch->SetEnabled(false);
    StartCoroutine(NextTrack());
    return true;
}

Routine MusicSystem::NextTrack()
{
    co_await Seconds{delay};
    if (Collider2D* touch = TouchCollider())
        touch->SetEnabled(true);
    ++index;
    // The sprite list alone sets how many tracks there are: with 4 sprites, index 3 steps to 4 and
    // returns to 0. An empty list gives 0 as well.
    if (index >= static_cast<int>(sp.size()))
        index = 0;
    ShowTrack();
    AudioSource* source = MusicSource();
    Animator* anim = animator.Get();
    bool silent = index == SILENT_TRACK;
    // Set after ShowTrack, which plays whatever clip the list has: the silent track is muted, not
    // stopped.
    if (source)
        source->SetMute(silent);
    if (anim)
        anim->Play(silent ? "idle" : "anim0");
    if (SceneObject* p = particals.Get())
        p->SetActive(!silent);
}

AudioSource* MusicSystem::MusicSource() const
{
    SceneObject* m = music.Get();
    return m ? m->GetComponent<AudioSource>() : nullptr;
}

void MusicSystem::ShowTrack()
{
    // NOTE: the lists are set by hand on each toy and need not match: a track past the end of one
    // of them keeps what that list showed before.
    size_t i = static_cast<size_t>(index);
    if (index >= 0 && i < sp.size()) {
        if (SpriteRenderer* r = body ? body->GetComponent<SpriteRenderer>() : nullptr)
            r->sprite = sp[i];
    } else {
        Log::Warning("'" + object()->name() + "' has no sprite for track " + std::to_string(index));
    }
    if (index >= 0 && i < audios.size()) {
        if (AudioSource* source = MusicSource()) {
            source->SetClip(audios[i]);
            source->Play();
        }
    } else {
        Log::Warning("'" + object()->name() + "' has no clip for track " + std::to_string(index));
    }
}
