#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/scene/ientity.h"

// The scene's trash. An object handed to it disposes of itself when it can (OnDump); otherwise it
// is parked here, inactive, for the rest of the scene.
class TrashSystem : public IEntity {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        IEntity::Describe(f);
    }

    // Sets no kind; empties the list.
    void Init() override;
    void Dump(IObject* object);

    // Passes over the scene's objects (the load's releases) take this when they begin and skip what
    // was handed over since: an object that disposed of itself stays active and registered (it may
    // have moved away to respawn), and releasing it anyway repeats what the trash just undid.
    std::uint64_t DumpCount() const { return dumps; }
    bool DumpedSince(std::uint64_t mark, const IObject* object) const;

    // In the order they arrived.
    std::vector<engine::Ref<IObject>> list;

private:
    std::uint64_t dumps = 0;
    // The count just after each object's last hand-over, by the scene object's instance id: one
    // entry per object however often a respawning one comes back.
    std::unordered_map<int, std::uint64_t> lastDump;
};
