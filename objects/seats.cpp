/*
 * Takes in objects dropped on seats, beds, stand points and a smoke box, makes them children and
 * places them at a point in the receiver's own coordinates. A drop arrives in OnHandleInteractee,
 * where a refusal returns false before anything has changed; otherwise the parent is set first and
 * the move follows. Where an occupant is recorded, that reference decides whether the place is
 * free, and OnChildRemoved clears it when the occupant leaves. The notice also drives what is seen
 * of a departure: idle and flush animations, or smoke that hides.
 */
#include "objects/seats.h"

#include <algorithm>

#include "characters/character/character_behaviour.h"
#include "core/framework/sound_manager.h"
#include "core/scene/id.h"
#include "core/scene/interactive_system.h"
#include "core/scene/io_wrapper.h"
#include "core/scene/rest_points.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "objects/seat_links.h"

using engine::JsonNode;
using engine::Log;
using engine::Ref;
using engine::Vector2;
using engine::Vector3;

namespace {
constexpr int SEAT_FILTER[] = {ID::GROUND, ID::WALL, ID::BOUNDARIES};
constexpr const char* OCCUPIED_TRIGGER = "chair occupied";
constexpr const char* IDLE_TRIGGER = "idle";
// The two flush names are not interchangeable: this one is played on DrevantToilet's animator, the
// next on IOToilet's.
constexpr const char* FLUSH_STATE = "flush";
constexpr const char* PLAY_FLUSH_STATE = "PlayFlush";
// In front of the seat, in world depth, where what it stops lands.
constexpr float OBSTRUCT_IN_FRONT = 1;
constexpr float CHAMBER_DEPTH_MIN = -0.01f;
constexpr float CHAMBER_DEPTH_MAX = 0.1f;

// An object queued for destruction still exists for a while; counting it as gone lets its place be
// taken at once.
bool Alive(const engine::Component* c) { return c && !c->object()->isDestroyed() && !c->object()->isDestroyQueued(); }

// The seat's rest point less the object's own (x, y); the object's rotation is the hand's business.
Vector3 RestTarget(Vector3 restPoint, const IObject& o)
{
    // Puts the object's own rest point, not its origin, on the seat's. With the seat's point at
    // (1, 2) and the object's at (0.2, 0.5), the object goes to (0.8, 1.5). Depth is the seat's
    // alone.
    if (auto* rest = o.GetComponent<Core::RestPoint>())
        return {restPoint.x - rest->restPoint.x, restPoint.y - rest->restPoint.y, restPoint.z};
    return restPoint;
}

// What a fixed receiver does with an object released over it that it does not take.
bool StopInFront(const IEntity& receiver, IObject* interactee)
{
    if (!interactee || interactee->Bottom() < receiver.Bottom())
        return false;
    // A smaller z is nearer the front: a receiver at z 3 makes the object land at z 2.
    interactee->DropTo(receiver.Bottom(), receiver.transform().position().z - OBSTRUCT_IN_FRONT);
    return true;
}

Core::Systems::SoundManager* AudioOf(const IEntity& e)
{
    // Null without a host or without a sound player in it, so callers test the result and stay
    // silent.
    InteractiveSystem* host = e.GetISystem();
    return host ? host->Audio() : nullptr;
}
} // namespace

namespace Core::Entities {

// ---------------------------------------------------------------- seat

IObject* IOChair::Occupant() const { return Alive(child.Get()) ? child.Get() : nullptr; }

void IOChair::Init()
{
    id = ID::CHAIR;
    onReleaseFilter.AddInteractors(SEAT_FILTER);
    if (!animator)
        animator = GetComponent<engine::Animator>();
}

bool IOChair::OnHandleInteractee(IObject* interactee)
{
    // The tests all come before Seat, so a refused object keeps its parent and place.
    if (!interactee || Occupant())
        return false;
    if (characterOnly && interactee->id != ID::CHARACTER)
        return false;
    // A seat carried by what is dropped on it (a saddle on an animal) would take its own carrier.
    if (transform().IsChildOf(&interactee->transform()))
        return false;
    Log::Info("OnHandleInteractee of IOChair :: " + object()->name());
    Seat(interactee);
    return true;
}

void IOChair::Seat(IObject* interactee)
{
    // The parent comes first because the rest point is local to the seat; under the old parent the
    // same numbers would mean another place.
    interactee->SetParent(this);
    child = interactee;
    interactee->MoveTo(RestTarget(restPoint, *interactee), std::nullopt, true);
    if (animator)
        animator->SetTrigger(OCCUPIED_TRIGGER);
}

bool IOChair::OnObstructInteractee(IObject* interactee) { return StopInFront(*this, interactee); }

void IOChair::OnChildRemoved(IEntity* removed)
{
    if (removed && removed == child.Get()) {
        child = nullptr;
        if (auto* o = dynamic_cast<IObject*>(removed)) {
            o->SetLocalRotation(engine::Quaternion::Identity());
            o->SetLocalScale({1, 1, 1});
        }
    }
    if (animator)
        animator->SetTrigger(IDLE_TRIGGER);
}

JsonNode IOChair::ToJSON(JsonNode node)
{
    Log::Info(object()->name() + " ToJSON()");
    node = IObject::ToJSON(node);
    IObject* seated = Occupant();
    if (!seated || IPaletteObjectMarker::Is(seated))
        return node;
    JsonNode item = seated->ToJSON();
    if (!item.Exists())
        return node;
    // The base item can be empty while the occupant has one. An object is made here so that the
    // occupant is still saved.
    if (!node)
        node = JsonNode::Object();
    node.Set("child", item);
    return node;
}

void IOChair::FromJSON(JsonNode node)
{
    IObject::FromJSON(node);
    JsonNode item = node["child"];
    if (!item.IsObject())
        return;
    InteractiveSystem* host = GetISystem();
    // A template that resolves to nothing is logged by the host.
    IObject* made = host ? host->GenerateIObject(item) : nullptr;
    if (!made)
        return;
    // Loading runs the object's own code, which may destroy it. The reference then reads as null
    // and the seating is skipped.
    Ref<IObject> alive = made;
    made->FromJSON(item);
    if (alive)
        alive->OnHandleInteractor(this);
}

IObject* IOChair::OnPointerDown(Vector2 worldPoint, int pointerId)
{
    return isStatic ? nullptr : IObject::OnPointerDown(worldPoint, pointerId);
}

// ---------------------------------------------------------------- toilet

IObject* IOToilet::Occupant() const { return Alive(child.Get()) ? child.Get() : nullptr; }

void IOToilet::Init()
{
    id = ID::CHAIR;
    onReleaseFilter.AddInteractors(SEAT_FILTER);
    if (!animator)
        animator = GetComponent<engine::Animator>();
    Core::Systems::SoundManager* audio = AudioOf(*this);
    // Resolved once, so the toilet needs its host by the time Init runs; a later change of
    // `sound1` does not reach `sound2`.
    sound2 = audio ? audio->GetAudioKey(sound1) : std::string();
}

void IOToilet::PlayFlushAnimation()
{
    if (animator1) {
        animator1->Play(PLAY_FLUSH_STATE);
        return;
    }
    // The flag limits the warning to one per toilet, however often it is flushed.
    if (!warnedNoAnimator) {
        warnedNoAnimator = true;
        Log::Warning("'" + object()->name() + "': a toilet without a flush animator (animator1) flushes unseen");
    }
}

bool IOToilet::OnHandleInteractee(IObject* interactee)
{
    // Tested before the tissue is recognised, so an occupied toilet refuses tissues as well.
    if (!interactee || Occupant())
        return false;
    const bool tissue = ITissueLink::Is(interactee);
    if (characterOnly && interactee->id != ID::CHARACTER && !tissue)
        return false;
    if (tissue) {
        // The tissue disposes of itself in this call, so `interactee` must not be used after it.
        // It never becomes a child, which leaves the toilet free for the next drop.
        interactee->OnDump();
        PlayFlushAnimation();
        if (Core::Systems::SoundManager* audio = AudioOf(*this))
            audio->PlayOneShot(sound2, 1);
        return true;
    }
    interactee->SetParent(this);
    child = interactee;
    interactee->MoveTo(RestTarget(restPoint, *interactee), std::nullopt, true);
    if (animator)
        animator->SetTrigger(OCCUPIED_TRIGGER);
    return true;
}

bool IOToilet::OnObstructInteractee(IObject* interactee) { return StopInFront(*this, interactee); }

void IOToilet::OnChildRemoved(IEntity* removed)
{
    if (removed && removed == child.Get())
        child = nullptr;
    if (animator)
        animator->SetTrigger(IDLE_TRIGGER);
    PlayFlushAnimation();
    if (Core::Systems::SoundManager* audio = AudioOf(*this))
        audio->PlayOneShot(sound1, 1);
}

IObject* IOToilet::OnPointerDown(Vector2 worldPoint, int pointerId)
{
    return isStatic ? nullptr : IObject::OnPointerDown(worldPoint, pointerId);
}

// ---------------------------------------------------------------- bed

void IEBed::Init()
{
    id = ID::BED;
    if (!bedSheet)
        bedSheet = transform().Find(BED_SHEET);
}

bool IEBed::OnHandleInteractee(IObject* interactee)
{
    if (!interactee || Alive(currentCharacter.Get()) || interactee->id != ID::CHARACTER)
        return false;
    interactee->SetParent(this);
    Vector3 target = sleepPoint;
    if (auto* sleep = interactee->GetComponent<Core::SleepPoint>()) {
        // Worked through with a sleep point of (2, 1) and an offset of (0.5, 0.2): a
        // right-oriented bed puts the character at (1.5, 0.8), the other kind at (2.5, 0.8).
        Vector2 offset = sleep->sleepPoint;
        if (!rightOriented)
            offset.x = -offset.x;
        target = {sleepPoint.x - offset.x, sleepPoint.y - offset.y, sleepPoint.z};
    }
    interactee->MoveTo(target, std::nullopt, true);
    if (bedSheet) {
        // Only the depth is changed. The sleep point is local to the bed while this position is
        // local to the sheet's parent, so the two depths agree when the sheet hangs directly under
        // an unscaled bed; a sleep point at z 1 puts it at 0.98.
        Vector3 p = bedSheet->localPosition();
        bedSheet->SetLocalPosition({p.x, p.y, sleepPoint.z - SHEET_IN_FRONT});
    }
    if (auto* character = dynamic_cast<CharacterBehaviour*>(interactee))
        currentCharacter = character;
    return true;
}

void IEBed::OnChildRemoved(IEntity* removed)
{
    if (removed && removed == currentCharacter.Get())
        currentCharacter = nullptr;
}

std::string IEBed::GetPrefabGuidForStaticObject()
{
    if (!prefabGuid.empty())
        return {};
    IOWrapper* wrapper = GetComponentInParent<IOWrapper>();
    return wrapper ? wrapper->PrefabGuid() : std::string();
}

// ---------------------------------------------------------------- stand point

void IECharacterSpawner::Init() { id = ID::CHARACTER_SPAWNER; }

bool IECharacterSpawner::OnHandleInteractee(IObject* interactee)
{
    if (Alive(current.Get()))
        return false;
    // A null object ends here too, as the cast passes null through.
    auto* character = dynamic_cast<CharacterBehaviour*>(interactee);
    if (!character)
        return false;
    // Recorded before the walk begins, so another character dropped while this one is still
    // walking is refused.
    current = character;
    StartCoroutine(TakeCharacterIn(character, characterStandPoint));
    return true;
}

engine::Routine IECharacterSpawner::TakeCharacterIn(Ref<CharacterBehaviour> character, Vector3 target)
{
    if (!character)
        co_return;
    character->SetParent(this);
    // Tested again after every frame, because the character may be destroyed on its way.
    while (character) {
        Vector3 local = character->LocalPosition();
        // The comparison is exact and relies on MoveTowards returning the target itself once the
        // step covers the rest. A distance of 12 takes three steps: 5, 5 and 2.
        if (local == target)
            co_return;
        character->SetLocalPosition(Vector3::MoveTowards(local, target, WALK_STEP));
        co_await engine::NextFrame{};
    }
}

void IECharacterSpawner::OnChildRemoved(IEntity* removed)
{
    if (!removed || removed != current.Get())
        return;
    // The walk only checks that the character exists. Left running, it would keep setting the
    // local position under the new parent.
    StopAllCoroutines();
    current = nullptr;
}

void IECharacterSpawner::SetCharacter(CharacterBehaviour* character)
{
    // Held here: letting go of it below raises OnChildRemoved, which forgets `current`.
    Ref<CharacterBehaviour> leaving = Alive(current.Get()) ? current.Get() : nullptr;
    // Sending the other character away runs hooks before this one is used, so it is held by a
    // reference and tested afterwards.
    Ref<CharacterBehaviour> coming = character;
    if (leaving) {
        leaving->SetParent(nullptr);
        if (randomSpawnPoint.empty()) {
            if (!warnedNoSpawnPoint) {
                warnedNoSpawnPoint = true;
                Log::Warning("'" + object()->name() + "': a stand point without a spawn point leaves the character it sends away where it is");
            }
        } else {
            // World coordinates: a stand point at (3, 0) with a first offset of (-5, 1) sends the
            // character to (-2, 1).
            leaving->SetPosition(transform().position() + randomSpawnPoint.front());
        }
        current = nullptr;
    }
    if (!coming)
        return;
    if (InteractiveSystem* host = GetISystem()) {
        auto& placed = host->gameplay.paletteObjects;
        // Compared by identity, so placing the same character again adds no second entry.
        if (std::none_of(placed.begin(), placed.end(), [&](const Ref<IObject>& o) { return o.Get() == coming.Get(); }))
            placed.emplace_back(coming.Get());
    }
    coming->SetParent(this);
    // Local to this stand point, hence after SetParent. No walk is started.
    coming->SetLocalPosition(characterStandPoint);
    coming->SetLocalScale({1, 1, 1});
    current = coming.Get();
}

} // namespace Core::Entities

// ---------------------------------------------------------------- small table

void IOSmallTable::Init()
{
    // The seat's Init supplies the kind, the animator and the usual filter; the surface is added
    // to that.
    IOChair::Init();
    onReleaseFilter.AddInteractors({ID::GROUNDSURFACE});
}

void IOSmallTable::OnSelected()
{
    IOChair::OnSelected();
    // Done after the base call, so the collider ends up enabled whatever that call did to it.
    if (engine::BoxCollider2D* main = MainCollider())
        main->SetEnabled(true);
}

// ---------------------------------------------------------------- the other toilet

bool DrevantToilet::OnHandleInteractee(IObject* interactee)
{
    if (!interactee)
        return false;
    // `child` is not set, so a drop never makes the place occupied, and the inherited ToJSON
    // writes no "child" for what was dropped.
    interactee->SetParent(this);
    interactee->MoveTo(RestTarget(restPoint, *interactee), std::nullopt, true);
    return true;
}

void DrevantToilet::OnChildRemoved(IEntity*)
{
    if (_animator) {
        _animator->Play(FLUSH_STATE);
        return;
    }
    if (!warnedNoAnimator) {
        warnedNoAnimator = true;
        Log::Warning("'" + object()->name() + "': a toilet without its animator (_animator) flushes unseen");
    }
}

// ---------------------------------------------------------------- smoke chamber

bool SmokeChamber::IsCharacterPresent() const
{
    const engine::Transform& t = transform();
    // Reads the hierarchy instead of a stored reference, so a character restored from a file
    // counts as well. Deeper descendants are not searched.
    for (int i = 0; i < t.childCount(); ++i)
        if (t.GetChild(i)->object()->GetComponent<CharacterBehaviour>())
            return true;
    return false;
}

void SmokeChamber::Init()
{
    IEGroundSurface::Init();
    // Set after the base Init, so this kind stands whatever the base assigned.
    id = ID::COUNTER_SURFACE;
    if (smoke)
        smoke->SetActive(false);
}

bool SmokeChamber::OnHandleInteractee(IObject* interactee)
{
    // A character closes the chamber to everything, not just to a second character. Objects placed
    // earlier may stay beside it, but nothing more is taken until it leaves.
    if (!interactee || interactee->Bottom() < Bottom() || IsCharacterPresent())
        return false;
    std::optional<Landing> landing = Adopt(interactee);
    if (!landing)
        return false;
    // Everything shares one x, so a random depth helps to keep objects from lying in the same
    // plane. With `localZ` at 1 the result is between 0.99 and 1.1.
    const float z = localZ + engine::Random::Range(CHAMBER_DEPTH_MIN, CHAMBER_DEPTH_MAX);
    interactee->MoveTo({xPos, landing->local.y, z}, landing->profile, true);
    if (smoke)
        smoke->SetActive(true);
    return true;
}

void SmokeChamber::FromJSON(JsonNode node)
{
    IEGroundSurface::FromJSON(node);
    // What the file puts back is adopted without a drop: the smoke would stay hidden over it.
    const engine::Transform& t = transform();
    // Without a smoke object the loop does not run at all. One restored object is enough to show
    // the smoke.
    for (int i = 0; smoke && i < t.childCount(); ++i)
        if (t.GetChild(i)->object()->GetComponent<IObject>()) {
            smoke->SetActive(true);
            return;
        }
}

void SmokeChamber::OnChildRemoved(IEntity*)
{
    if (smoke)
        smoke->SetActive(false);
}
