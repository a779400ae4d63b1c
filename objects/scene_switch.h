#pragma once

#include <vector>

#include "core/scene/iobject.h"

namespace Core::Entities {

// Moves queued objects ("parcels") into another host of the same scene, around a spawn point, and
// lets them land there. Controls or animations are bound to its two operations by name: "Switch",
// and "SendParcel" with the name of an object below this switch's host.
class IOSceneSwitch : public IObject {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        IObject::Describe(f);
        f.Field("targetScene", &IOSceneSwitch::targetScene);
        f.Field("spawnPoint", &IOSceneSwitch::spawnPoint);
    }

    // Every entity on or below the object (active ones) joins the host found among its parents.
    static void SetISystemRecursisvely(IObject& root);

    void OnCreated() override;
    // Static, with an empty queue; no kind of its own.
    void Init() override;
    void SendParcel(IObject* parcel);
    // Each parcel still there goes under the target host at the spawn point (x - 2 to x by whole
    // units, y +- 2, z 0), joins it and is released; the queue is then empty. Without a target host
    // nothing moves and the queue stays.
    void Switch();

    engine::Ref<InteractiveSystem> targetScene;
    engine::Ref<engine::Transform> spawnPoint;
    std::vector<engine::Ref<IObject>> parcels;
};

} // namespace Core::Entities
