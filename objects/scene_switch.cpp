/*
 * Collects objects in a queue and later hands them all to another host. SendParcel only appends to
 * the queue; Switch empties it and, for each object still alive, changes the parent, sets the
 * position, joins the entities to the new host and releases it, in that order. Both are registered
 * by name when the switch is created, so a message can start them without a direct call.
 */
#include "objects/scene_switch.h"

#include <string>

#include "core/framework/stub.h"
#include "core/scene/interactive_system.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

using engine::Inactive;
using engine::Log;
using engine::MessageArg;
using engine::Random;
using engine::Ref;
using engine::Vector3;

namespace Core::Entities {

void IOSceneSwitch::SetISystemRecursisvely(IObject& root)
{
    // Refs: joining a host initialises the entity, which may destroy others of the list.
    std::vector<Ref<IEntity>> entities;
    for (IEntity* e : root.GetComponentsInChildren<IEntity>(Inactive::Exclude))
        entities.emplace_back(e);
    for (auto& r : entities)
        if (IEntity* e = r.Get())
            e->SetISystem();
}

void IOSceneSwitch::OnCreated()
{
    IObject::OnCreated();
    RegisterMethod("Switch", [this] { Switch(); });
    RegisterMethod("SendParcel", [this](const MessageArg& arg) {
        const std::string* name = std::get_if<std::string>(&arg);
        InteractiveSystem* host = iSystem.Get();
        if (name && host)
            for (IObject* o : host->GetComponentsInChildren<IObject>())
                if (o->object()->name() == *name) {
                    // The first match ends the search, so of two objects with one name only the
                    // first found can be sent by message.
                    SendParcel(o);
                    return;
                }
        Log::Warning("'" + object()->name() + "': SendParcel names no object below its host" + (name ? ": " + *name : ""));
    });
}

void IOSceneSwitch::Init()
{
    isStatic = true;
    parcels.clear();
}

void IOSceneSwitch::SendParcel(IObject* parcel)
{
    if (parcel)
        parcels.emplace_back(parcel);
}

void IOSceneSwitch::Switch()
{
    InteractiveSystem* target = targetScene.Get();
    if (!target) {
        Log::Warning("'" + object()->name() + "': no target host (targetScene); " + std::to_string(parcels.size()) +
                     " parcel(s) stay queued");
        return;
    }
    Stub::LogEvent("Switch Scene", {"Scene", target->object()->name()});
    Vector3 spawn = spawnPoint ? spawnPoint->position() : target->transform().position();
    // A copy: a parcel's release may queue another parcel here.
    std::vector<Ref<IObject>> sending;
    sending.swap(parcels);
    for (auto& r : sending) {
        // Destroyed (eaten, thrown away) since it was queued.
        IObject* parcel = r.Get();
        if (!parcel || parcel->object()->isDestroyQueued())
            continue;
        parcel->transform().SetParent(&target->transform(), true);
        // The integer range leaves out its upper bound: with the spawn point at x 10 a parcel
        // lands at x 8, 9 or 10.
        parcel->transform().SetPosition(
            {spawn.x + static_cast<float>(Random::Range(-2, 1)), spawn.y + Random::Range(-2.f, 2.f), 0});
        // Has to follow SetParent, since each entity takes the host it finds among its parents.
        SetISystemRecursisvely(*parcel);
        // Joining the host may have destroyed the parcel, so the reference is tested once more.
        if (r)
            r->OnReleased();
    }
}

} // namespace Core::Entities
