#include "characters/creator/register_creator.h"

#include "engine/core/registry.h"

void RegisterCreatorComponents()
{
}
