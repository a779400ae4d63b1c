/*
 * Parks or dismisses objects thrown away, numbering the hand-overs so that DumpedSince can compare
 * an object's last one with a mark taken earlier.
 */
#include "core/scene/trash_system.h"

#include "core/scene/iobject.h"

void TrashSystem::Init() { list.clear(); }

void TrashSystem::Dump(IObject* object)
{
    if (!object)
        return;
    // Counted before OnDump, so an object that disposes of itself is numbered too.
    lastDump[object->object()->GetInstanceID()] = ++dumps;
    if (object->OnDump())
        return;
    object->SetParent(this);
    // Deactivating unregisters it from the host.
    object->object()->SetActive(false);
    list.emplace_back(object);
}

bool TrashSystem::DumpedSince(std::uint64_t mark, const IObject* object) const
{
    if (!object)
        return false;
    auto it = lastDump.find(object->object()->GetInstanceID());
    return it != lastDump.end() && it->second > mark;
}
