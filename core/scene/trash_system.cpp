#include "core/scene/trash_system.h"

#include "core/scene/iobject.h"

void TrashSystem::Init() { list.clear(); }

void TrashSystem::Dump(IObject* object)
{
    if (!object || object->OnDump())
        return;
    object->SetParent(this);
    // Deactivating unregisters it from the host.
    object->object()->SetActive(false);
    list.emplace_back(object);
}
