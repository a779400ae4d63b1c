/*
 * Stamps the grouping kind on the entity's id when Init runs.
 */
#include "core/scene/children_serializer.h"

#include "core/scene/id.h"

void ChildrenSerializer::Init() { id = ID::CHILDREN_SERIALIZER; }
