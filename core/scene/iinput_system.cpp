/*
 * Turns pointer events into calls on scene objects and keeps one record per pointer slot. A down
 * looks for a listener under the finger, and the object it answers becomes the holder, which gets
 * later drags and the up first. Deliver runs the handlers and then WritePointerEvent updates the
 * record; on an up that also decides whether the touch was a tap. The queries and
 * ReleaseAllPointers work from those records, which stay in place after the up with no holder.
 */
#include "core/scene/iinput_system.h"

#include <algorithm>

#include "core/framework/extensions.h"
#include "core/framework/game_manager_2.h"
#include "core/framework/stub.h"
#include "core/scene/iobject.h"
#include "core/scene/io_scrolling_object.h"
#include "core/scene/layer.h"
#include "engine/core/layers.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"

using engine::LayerMask;
using engine::Physics2D;
using engine::PointerEventData;
using engine::RaycastHit2D;
using engine::Ref;
using engine::Time;
using engine::Vector2;
using engine::Vector3;

IInputSystem::IInputSystem(InteractiveSystem& host)
    : iSystem(&host), listeners(host.TouchColliders()), camera(host.Camera())
{
    raycastHits.reserve(POINTER_SLOTS);
}

// Ids outside the range share the end slots: -1 lands in slot 0, and anything too large lands in
// the last one.
int IInputSystem::Slot(int pointerId) { return std::clamp(pointerId, 0, POINTER_SLOTS - 1); }

Vector2 IInputSystem::ToWorld(Vector2 screen) const
{
    // Without a camera (the host has logged it) screen and world units are taken as one.
    if (!camera)
        return screen;
    Vector3 w = camera->ScreenToWorldPoint({screen.x, screen.y, 0});
    return {w.x, w.y};
}

// Asks the objects under the point one by one until visit answers true.
void IInputSystem::OverlappingListeners(Vector2 worldPoint, const std::function<bool(IObject*)>& visit)
{
    raycastHits = Physics2D::RaycastAll(worldPoint, zeroVector, 500, LayerMask::GetMask({Layer::TOUCHABLE_9}));
    // Farthest hit first; a point cast hits everything at distance 0, so the cast's order stands.
    std::stable_sort(raycastHits.begin(), raycastHits.end(),
                     [](const RaycastHit2D& a, const RaycastHit2D& b) { return a.distance > b.distance; });
    // Ids, not colliders: an object asked first may destroy what lies under it. A list of its own,
    // as an object asked may itself cast again.
    std::vector<int> ids;
    ids.reserve(raycastHits.size());
    for (const auto& hit : raycastHits)
        if (hit.collider)
            ids.push_back(hit.collider->GetInstanceID());
    for (int id : ids) {
        // Looked up only when its turn comes, so a listener removed by an earlier visit is
        // skipped.
        auto it = listeners.find(id);
        if (it == listeners.end())
            continue;
        if (IObject* o = it->second.Get(); o && visit(o))
            return;
    }
    // The scrolling object is the fallback, asked when nothing under the point took the event,
    // wherever the point lies.
    if (IOScrollingObject* scroller = iSystem ? iSystem->ScrollingListner() : nullptr)
        visit(scroller);
}

IObject* IInputSystem::OnPointerDown(PointerEventData& e)
{
    downOrDragListener.Invoke();
    return Deliver(TouchStatus::Down, e);
}

IObject* IInputSystem::OnDrag(PointerEventData& e) { return Deliver(TouchStatus::Dragged, e); }

IObject* IInputSystem::OnPointerUp(PointerEventData& e) { return Deliver(TouchStatus::Up, e); }

IObject* IInputSystem::Deliver(TouchStatus status, PointerEventData& e)
{
    using Handler = IObject* (IObject::*)(Vector2, int);
    const Handler call = status == TouchStatus::Down      ? &IObject::OnPointerDown
                         : status == TouchStatus::Dragged ? &IObject::OnPointerDrag
                                                          : &IObject::OnPointerUp;
    // Set for the length of this delivery, taps included, since AutoScroll reads it and does
    // nothing when it is null.
    currentEventData = &e;
    Vector2 world = ToWorld(e.position);
    Ref<IObject> holder;
    // A drag or an up goes to the holder first; when it lets go, to what lies under the finger.
    if (status != TouchStatus::Down)
        if (PointerEvent* record = GetPointerEvent(e.pointerId); record && record->iObject)
            holder = (record->iObject.Get()->*call)(world, e.pointerId);
    // The handler's answer becomes the holder, and it may be another object than the one asked. A
    // null answer passes the event on to the next listener.
    if (!holder)
        OverlappingListeners(world, [&](IObject* o) {
            if (IObject* h = (o->*call)(world, e.pointerId)) {
                holder = h;
                return true;
            }
            return false;
        });
    // After the up nothing holds the pointer, whatever answered it.
    WritePointerEvent(status, e, world, status == TouchStatus::Up ? nullptr : holder.Get());
    currentEventData = nullptr;
    // For an up this still answers the object that handled it, although the record already has no
    // holder.
    return holder.Get();
}

void IInputSystem::WritePointerEvent(TouchStatus status, PointerEventData& e, Vector2 worldPoint, IObject* holder)
{
    auto& slot = pointerEvents[static_cast<size_t>(Slot(e.pointerId))];
    PointerEvent* record;
    // A down replaces whatever the slot held. A drag or an up without an earlier down is written
    // to a spare record, so the slot stays empty and the queries keep reporting no such pointer.
    if (status == TouchStatus::Down) {
        slot.emplace();
        record = &*slot;
    } else if (slot) {
        record = &*slot;
    } else {
        unstored = PointerEvent{};
        record = &unstored;
    }
    record->eventData = e;
    record->iObject = holder;
    record->status = status;
    if (status == TouchStatus::Down) {
        record->startScreenPos = record->currentScreenPos = e.position;
        record->startWorldPos = record->currentWorldPos = worldPoint;
        record->startFrame = record->lastDragFrame = Time::frameCount();
        record->dragDistance = 0;
    } else {
        // A sum of squared steps, not the square of the whole path: two steps of 3 give 9 + 9 =
        // 18, not 36. The step that comes with the up counts too.
        record->dragDistance += e.delta.SqrMagnitude();
        if (status == TouchStatus::Dragged) {
            record->currentScreenPos = e.position;
            record->currentWorldPos = worldPoint;
            record->lastDragFrame = Time::frameCount();
        }
        if (status == TouchStatus::Up) {
            // An estimate that takes every frame since the down to be as long as the current one:
            // 10 frames at 0.02 s give 0.2 s.
            float held = Time::deltaTime() * static_cast<float>(Time::frameCount() - record->startFrame);
            if (held < TAP_TIME && record->dragDistance < TAP_DISTANCE)
                DeliverTap(*record);
        }
    }
    lastPointerEvent = record;
}

void IInputSystem::DeliverTap(PointerEvent& record)
{
    // Copied first, as a tap handler may cause this record to be rewritten. The tap goes to what
    // lies under the starting point, not the point of release, and the former holder gets no
    // precedence.
    Vector2 start = record.startWorldPos;
    int pointerId = record.eventData.pointerId;
    OverlappingListeners(start, [&](IObject* o) {
        if (!o->OnTap(start, pointerId))
            return false;
        Stub::LogEvent("Tapped ", {"Name", o->name(), "Hierarchy", Library::Extensions::ComponentExtension::GetAnalyticsName(*o)});
        return true;
    });
}

Vector2 IInputSystem::GetCurrentWorldPosition(int pointerId) const
{
    const auto& slot = pointerEvents[static_cast<size_t>(Slot(pointerId))];
    // Converted anew at each call, so the answer follows a moving camera even while the finger
    // rests; the record's currentWorldPos stays as the last drag left it. An empty slot gives
    // zero.
    return slot ? ToWorld(slot->eventData.position) : Vector2::Zero();
}

void IInputSystem::AutoScroll()
{
    if (!currentEventData || !iSystem)
        return;
    IOScrollingObject* scroller = iSystem->ScrollingListner();
    if (!scroller)
        return;
    Vector2 p = currentEventData->position;
    Vector3 v = camera ? camera->ScreenToViewportPoint({p.x, p.y, 0}) : Vector3(p.x, p.y, 0);
    // Passes the offset from the middle of the view: a viewport point of (0.9, 0.5) becomes (0.4,
    // 0). Without a camera the raw screen position takes the viewport point's place.
    scroller->AutoScroll(Vector2{v.x, v.y} - Vector2{0.5f, 0.5f}, currentEventData->pointerId);
}

PointerEvent* IInputSystem::GetPointerEvent(int pointerId)
{
    auto& slot = pointerEvents[static_cast<size_t>(Slot(pointerId))];
    return slot ? &*slot : nullptr;
}

const PointerEventData* IInputSystem::GetPointerEventData(int pointerId) const
{
    const auto& slot = pointerEvents[static_cast<size_t>(Slot(pointerId))];
    // The id is compared because several ids can share a slot; the record may belong to another
    // pointer.
    return slot && slot->eventData.pointerId == pointerId ? &slot->eventData : nullptr;
}

IObject* IInputSystem::GetPointerEventListener(int pointerId) const
{
    const auto& slot = pointerEvents[static_cast<size_t>(Slot(pointerId))];
    return slot ? slot->iObject.Get() : nullptr;
}

int IInputSystem::noOFTouches() const
{
    int n = 0;
    // Records outlive their touch, so a filled slot alone does not mean a finger is down.
    for (const auto& slot : pointerEvents)
        if (slot && slot->status != TouchStatus::Up)
            ++n;
    return n;
}

void IInputSystem::ReleaseAllPointers()
{
    for (auto& slot : pointerEvents) {
        // Pointers without a living holder are left alone and keep their status.
        if (!slot || !slot->iObject)
            continue;
        // A copy: the up rewrites this very record.
        PointerEventData e = slot->eventData;
        // This is a full up: the last event's delta is added once more, and a short, still press
        // is delivered as a tap.
        OnPointerUp(e);
    }
}

void IInputSystem::OnApplicationPause()
{
    ReleaseAllPointers();
    if (Core::GameManager_2* nav = Core::GameManager_2::Registered())
        nav->isRateUsDialogPopped = false;
}
