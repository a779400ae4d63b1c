#pragma once

#include <string>
#include <vector>

#include "characters/character/character_behaviour.h"
#include "core/scene/character_links.h"
#include "core/scene/ie_ground_surface.h"
#include "core/scene/iobject.h"
#include "engine/animation/animator.h"
#include "engine/core/routine.h"

namespace Core::Entities {

// A seat (kind CHAIR): holds one object at its rest point, less the object's own RestPoint offset.
// A free seat is dragged onto grounds, walls and boundaries; a static one lets the pointer pass.
// The seat keeps a reference only: the seated object is its child in the hierarchy, and the destroy
// notice (OnChildRemoved) clears the reference whenever it leaves.
//
// NOTE: a character saves the seat it sits on itself (by the seat's static-object guid), so the seat
// writes a palette object never: it would come back beside the palette's own copy.
class IOChair : public IObject {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        IObject::Describe(f);
        f.Field("characterOnly", &IOChair::characterOnly);
        f.Field("restPoint", &IOChair::restPoint);
        f.Field("child", &IOChair::child);
        f.Field("animator", &IOChair::animator);
    }

    // The seated object, or none (a destroyed one reads as none).
    IObject* Occupant() const;

    // Kind CHAIR, released onto grounds, walls and boundaries; the animator of its own object.
    void Init() override;
    // One at a time (characters only when `characterOnly`); never the object the seat stands on.
    bool OnHandleInteractee(IObject* interactee) override;
    // What is released over the seat without being taken lands at the seat's bottom, one unit in
    // front of it, unless its bottom is below the seat's.
    bool OnObstructInteractee(IObject* interactee) override;
    // The seated one is forgotten and straightened (no rotation, scale 1); "idle" whatever left.
    void OnChildRemoved(IEntity* child) override;
    // The base item (none for a guid-less seat right under the host) and "child", the item of an
    // occupant that is no palette object.
    engine::JsonNode ToJSON(engine::JsonNode node = {}) override;
    // Re-creates "child" through the host and seats it.
    void FromJSON(engine::JsonNode node) override;
    IObject* OnPointerDown(engine::Vector2 worldPoint, int pointerId) override;

    bool characterOnly = false;
    // Local to the seat.
    engine::Vector3 restPoint;
    engine::Ref<IObject> child;
    engine::Ref<engine::Animator> animator;

protected:
    // Parent, record, the move to the rest point, "chair occupied".
    void Seat(IObject* interactee);
};

// A toilet: the seat's fields, kind and filter, but no seat. A tissue released on it is flushed away;
// anything else it takes is seated as on a seat. Whatever leaves it is flushed after. It saves only
// the base keys: what sits on it is not kept.
class IOToilet : public IObject {
public:
    static inline const std::string DefaultFlushSound = "toilet flush";

    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        IObject::Describe(f);
        f.Field("characterOnly", &IOToilet::characterOnly);
        f.Field("restPoint", &IOToilet::restPoint);
        f.Field("child", &IOToilet::child);
        f.Field("animator", &IOToilet::animator);
        f.Field("animator1", &IOToilet::animator1);
        f.Field("sound2", &IOToilet::sound2);
        f.Field("sound1", &IOToilet::sound1);
    }

    IObject* Occupant() const;

    // As the seat's; `sound2` is `sound1` as the scene's sound player resolves it ("" when nothing does).
    void Init() override;
    bool OnHandleInteractee(IObject* interactee) override;
    bool OnObstructInteractee(IObject* interactee) override;
    // Forgets the seated one (nothing straightened), "idle", then the flush whatever left.
    void OnChildRemoved(IEntity* child) override;
    IObject* OnPointerDown(engine::Vector2 worldPoint, int pointerId) override;

    bool characterOnly = false;
    engine::Vector3 restPoint;
    engine::Ref<IObject> child;
    engine::Ref<engine::Animator> animator;
    // The flush animation, with the state "PlayFlush"; a template without it flushes silently in
    // looks (one log line).
    engine::Ref<engine::Animator> animator1;
    std::string sound2;
    std::string sound1 = DefaultFlushSound;

private:
    void PlayFlushAnimation();
    bool warnedNoAnimator = false;
};

// A bed (kind BED): holds one character at its sleep point, less the character's SleepPoint offset,
// mirrored in x when the head is to the left. The sheet, when there is one, is kept just in front of
// the sleeper. Never dragged.
class IEBed : public IEntity, public IBedLink {
public:
    static constexpr const char* BED_SHEET = "BedSheet";
    // World depth of the sheet in front of the sleeper's point.
    static constexpr float SHEET_IN_FRONT = 0.02f;

    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        IEntity::Describe(f);
        f.Field("rightOriented", &IEBed::rightOriented);
        f.Field("sleepPoint", &IEBed::sleepPoint);
        f.Field("bedSheet", &IEBed::bedSheet);
        f.Field("currentCharacter", &IEBed::currentCharacter);
    }

    // Kind BED; the child "BedSheet", when the template names none.
    void Init() override;
    bool OnHandleInteractee(IObject* interactee) override;
    void OnChildRemoved(IEntity* child) override;
    // A bed is found again only through the furniture that wraps it: with no template guid of its
    // own, the enclosing wrapper's guid; in every other case empty (a bed made from a template of
    // its own is never found again).
    std::string GetPrefabGuidForStaticObject() override;

    bool RightOriented() const override { return rightOriented; }

    bool rightOriented = false;
    // Local to the bed.
    engine::Vector3 sleepPoint;
    engine::Ref<engine::Transform> bedSheet;
    engine::Ref<CharacterBehaviour> currentCharacter;
};

// A character stand point (kind CHARACTER_SPAWNER): a character released on it walks to the stand
// point at up to 5 units a frame; the character creator puts one there at once with SetCharacter.
class IECharacterSpawner : public IEntity {
public:
    // Local units per frame of the walk in.
    static constexpr float WALK_STEP = 5;

    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        IEntity::Describe(f);
        f.Field("characterStandPoint", &IECharacterSpawner::characterStandPoint);
        f.Field("randomSpawnPoint", &IECharacterSpawner::randomSpawnPoint);
        f.Field("current", &IECharacterSpawner::current);
    }

    // The character on the stand point; none when there is none (or it was destroyed).
    CharacterBehaviour* Current() const { return current.Get(); }

    // Sends the character standing there to the stand point's position plus the first spawn offset
    // (under the host), then puts `character` on the stand point at once with scale 1 and adds it to
    // the play-mode handler's palette objects once. With no character only the first half runs.
    void SetCharacter(CharacterBehaviour* character);
    // Parented at once, then at most WALK_STEP local units a frame toward `target`.
    engine::Routine TakeCharacterIn(engine::Ref<CharacterBehaviour> character, engine::Vector3 target);

    void Init() override;
    // A character, when none stands there.
    bool OnHandleInteractee(IObject* interactee) override;
    // The one standing there: its walk stops and it is forgotten.
    void OnChildRemoved(IEntity* child) override;

    engine::Vector3 characterStandPoint;
    // Offsets from the stand point's world position; only the first is used, for the character
    // sent away. An empty list leaves that character where it is put (one log line).
    std::vector<engine::Vector3> randomSpawnPoint;
    engine::Ref<CharacterBehaviour> current;

private:
    bool warnedNoSpawnPoint = false;
};

} // namespace Core::Entities

// A small table: a seat that also stands on surfaces. Its main collider is enabled again whenever it
// is picked up.
class IOSmallTable : public Core::Entities::IOChair {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        Core::Entities::IOChair::Describe(f);
    }

    void Init() override;
    void OnSelected() override;
};

// A seat that takes anything, any number of things, at one rest point, keeps no record and flushes
// whenever something leaves it.
class DrevantToilet : public Core::Entities::IOChair {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        Core::Entities::IOChair::Describe(f);
        f.Field("_animator", &DrevantToilet::_animator);
    }

    bool OnHandleInteractee(IObject* interactee) override;
    // Plays "flush" on `_animator` whatever left; a template without one flushes in looks never
    // (one log line).
    void OnChildRemoved(IEntity* child) override;

    engine::Ref<engine::Animator> _animator;

private:
    bool warnedNoAnimator = false;
};

// A sauna box (kind COUNTER_SURFACE): a surface on which everything stands at one local x, with a
// character at most; the smoke shows while something is inside and hides as soon as anything leaves
// (a character still inside included). It does not re-stack the depths of what it holds.
class SmokeChamber : public IEGroundSurface {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        IEGroundSurface::Describe(f);
        f.Field("xPos", &SmokeChamber::xPos);
        f.Field("smoke", &SmokeChamber::smoke);
    }

    // A direct child of the chamber carries a character.
    bool IsCharacterPresent() const;

    void Init() override;
    bool OnHandleInteractee(IObject* interactee) override;
    void OnChildRemoved(IEntity* child) override;
    // The surface's "children", and the smoke shown over what came back.
    void FromJSON(engine::JsonNode node) override;

    float xPos = 0.3026193f;
    engine::Ref<engine::SceneObject> smoke;
};
