/*
 * Sets up a plain draggable object's release targets and sounds, and brings it back after it is
 * dumped. OnDump starts Respawn, which shares the respawning flag with ToJSON, so a save made
 * during the wait records the start position.
 */
#include "core/scene/io_simple.h"

#include "core/framework/sound_manager.h"
#include "core/scene/id.h"
#include "core/scene/interactive_system.h"
#include "engine/core/world.h"

using engine::Routine;
using engine::Seconds;
using engine::World;

void IOSimple::InitKindAndFilter()
{
    id = ID::SIMPLE;
    onReleaseFilter.AddInteractors({ID::DELETE, ID::GROUND, ID::WALL, ID::GROUNDSURFACE, ID::CHARACTER_HAND, ID::BOUNDARIES,
                                    ID::BASKET, ID::CHAIR, ID::DUSTBIN, ID::CONVEYOR_BELT, ID::GIFTPAPER});
}

void IOSimple::Init()
{
    InitKindAndFilter();
    Core::Systems::SoundManager* audio = iSystem ? iSystem->Audio() : nullptr;
    if (!audio)
        return;
    // Both fields are overwritten with the resolved keys; without an audio host they keep their
    // configured values.
    pickSound = audio->GetAudioKey(pickSound, DefaultPickSound);
    dropSound = audio->GetAudioKey(dropSound, isHeavySound ? DefaultHeavySound : DefaultDropSound);
}

void IOSimple::PlayGroundHitSound()
{
    if (iSystem && iSystem->Audio())
        iSystem->Audio()->PlayOneShot(dropSound, 1);
}

void IOSimple::PlayPickSound()
{
    // An empty id means silence; IOSimpleTap relies on this by clearing the id after Init.
    if (!pickSound.empty() && iSystem && iSystem->Audio())
        iSystem->Audio()->PlayOneShot(pickSound, 1);
}

bool IOSimple::OnDump()
{
    if (id == ID::HEAD_WEAR || id == ID::EYE_WEAR || id == ID::BODY_WEAR)
        return false;
    if (respawnable)
        StartCoroutine(Respawn());
    else
        World::Current().Destroy(object());
    return true;
}

Routine IOSimple::Respawn()
{
    respawning = true;
    // With the default offset an object at y = 2 waits at y = -98.
    SetPosition(Position() - changePosition);
    co_await Seconds{RESPAWN_SECONDS};
    respawning = false;
    SetPosition(StartPosition);
    // Released at its start position as if dropped there, so an interactor or the main ground can
    // take it.
    OnReleased();
}

engine::JsonNode IOSimple::ToJSON(engine::JsonNode node)
{
    engine::JsonNode out = IObject::ToJSON(std::move(node));
    if (respawning && out.IsObject() && out.HasKey("pos"))
        out.Set("pos", engine::JsonNode::FromVector(StartPosition));
    return out;
}

void IOSimpleDrag::Init()
{
    id = ID::SIMPLE;
    onReleaseFilter.AddInteractors({ID::GROUND, ID::BOUNDARIES, ID::WALL});
}
