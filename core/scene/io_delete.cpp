/*
 * Accepts every hover, null included, and destroys the whole scene object of whatever is released
 * on it.
 */
#include "core/scene/io_delete.h"

#include "core/scene/id.h"
#include "engine/animation/animator.h"
#include "engine/core/world.h"

using engine::Animator;
using engine::World;

void IODelete::Init()
{
    isStatic = true;
    id = ID::DELETE;
    // An animator already set through the described field is kept.
    if (!animator)
        animator = GetComponent<Animator>();
}

bool IODelete::OnHandleInteractee(IObject* interactee)
{
    if (!interactee)
        return false;
    World::Current().Destroy(interactee->object());
    return true;
}

bool IODelete::OnHover(IEntity*) { return true; }
