/*
 * Sets the object's id and lets its release filter accept ID::GROUND.
 */
#include "app/demo_object.h"

#include "core/scene/id.h"

void DemoObject::Init()
{
    id = ID::SIMPLE;
    onReleaseFilter.AddInteractors({ID::GROUND});
}
