#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/scene/io_simple.h"
#include "engine/core/asset.h"
#include "engine/core/routine.h"
// Complete for the field tables, which the registration builds from this header alone.
#include "engine/animation/animator.h"
#include "engine/render/particle_system.h"

namespace Core::Entities {

class IOEatableAdvanced;
class IOPlateSimple;

// A frying machine: taps open and close it; a raw advanced eatable dropped in (on its own or as the
// first thing on a plate) closes it and cooks, and the cooked product comes out on a new plate at
// `holdPoint` as it opens again. While that plate waits inside, taps do nothing.
//
// NOTE: the product must be on its plate before the oven reopens. Both waits last the clip's
// length and both end in the same frame; the eatable's is started first and routines whose waits
// end in one frame resume in start order, so the serving (OnChildAttached) runs first.
// NOTE: a plate dropped on it gives up its first eatable and is destroyed, a scene plate too.
class IOOven : public IObject {
public:
    static inline const std::string CookingState = "Fryingmachine";

    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        IObject::Describe(f);
        f.Field("holdPoint", &IOOven::holdPoint);
        f.Field("states", &IOOven::states);
        f.Field("animObject", &IOOven::animObject);
        f.Field("stillObject", &IOOven::stillObject);
        f.Field("platePrefab", &IOOven::platePrefab);
        f.Field("currentState", &IOOven::currentState);
        f.Field("openColliderOffset", &IOOven::openColliderOffset);
        f.Field("openColliderSize", &IOOven::openColliderSize);
        f.Field("closeColliderOffset", &IOOven::closeColliderOffset);
        f.Field("closeColliderSize", &IOOven::closeColliderSize);
        f.Field("eatable", &IOOven::eatable);
        f.Field("anim", &IOOven::anim);
        f.Field("created", &IOOven::created);
    }

    // Kind OVEN with an empty filter; main collider off; the animator of `animObject`; the touch
    // collider's box recorded as the closed one.
    void Init() override;
    bool OnHandleInteractee(IObject* interactee) override;
    // A cooked product made inside is served on a new plate.
    void OnChildAttached(IEntity* child) override;
    void OnChildRemoved(IEntity* child) override;
    bool OnTap(engine::Vector2 worldPoint, int pointerId) override;

    // One step of the cycle: the next state; closed with an eatable inside, it cooks.
    void TryPlayAnimation();
    // Open box on the touch collider; main collider by status; still picture shown for true, the
    // cooking animation for false.
    void SetAllActive(bool status);
    void SetTouchCollider(engine::Vector2 offset, engine::Vector2 size);
    void EnableTouchCollider(bool on);

    // The plate lying directly in the oven, none when there is none.
    IOPlateSimple* getPlate() const;
    // An advanced eatable lies directly in the oven.
    bool IsEatablePresent() const;

    engine::Vector3 holdPoint;
    std::vector<engine::Ref<engine::SceneObject>> states;
    engine::Ref<engine::SceneObject> animObject;
    engine::Ref<engine::SceneObject> stillObject;
    std::shared_ptr<engine::Template> platePrefab;
    int currentState = 0;
    engine::Vector2 openColliderOffset;
    engine::Vector2 openColliderSize;
    engine::Vector2 closeColliderOffset;
    engine::Vector2 closeColliderSize;
    engine::Ref<IOEatableAdvanced> eatable;
    engine::Ref<engine::Animator> anim;
    bool created = false;

private:
    void ShowState();
    void Take(IOEatableAdvanced& food);
};

// A plate: carries eatables (one, or several with `multiples`), saves them, and dumped it vanishes
// (made by the oven) or comes back (the scene's own).
//
// NOTE: it takes any object whose bottom is not below its own, not only eatables; `child` lists
// advanced eatables and keeps one empty entry for whatever else lies on it.
class IOPlateSimple : public IOSimple {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        IOSimple::Describe(f);
        f.Field("baseLine", &IOPlateSimple::baseLine);
        f.Field("child", &IOPlateSimple::child);
        f.Field("isSpawned", &IOPlateSimple::isSpawned);
        f.Field("isPlateStack", &IOPlateSimple::isPlateStack);
        f.Field("multiples", &IOPlateSimple::multiples);
    }

    // The simple object's set-up, kind SIMPLE_PLATE, released into ovens and onto eatables (and
    // onto plates when it stacks).
    void Init() override;
    bool OnHandleInteractee(IObject* interactee) override;
    void OnChildAttached(IEntity* child) override;
    void OnChildRemoved(IEntity* child) override;
    // The base item (a new node when none) with "name" and "children", the items of the entities
    // directly on it.
    engine::JsonNode ToJSON(engine::JsonNode node = {}) override;
    // Each saved child is made through the host, put on the plate and given its item.
    void FromJSON(engine::JsonNode node) override;
    void PlayPickSound() override;
    // Spawned: destroyed. The scene's own: the simple object's respawn. True.
    bool OnDump() override;

    // Parents the object and sets it down with its bottom on `baseLine`, just in front.
    void PlaceEatable(IObject* eatable);
    // The first listed eatable, none when the list is empty or its first entry is gone.
    IOEatableAdvanced* FirstEatable() const;

    engine::Vector3 baseLine;
    std::vector<engine::Ref<IOEatableAdvanced>> child;
    bool isSpawned = false;
    bool isPlateStack = false;
    bool multiples = false;
};

// A dustbin: what is dropped in disposes of itself with a puff and the bin's sound, unless the lid
// is on. It is never picked up.
// NOTE: an object that will not dispose of itself still counts as taken (it stays where released).
class IODustbin : public IOSimple {
public:
    static inline const std::string DefaultTrashSound = "trash";

    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        IOSimple::Describe(f);
        f.Field("baseLine", &IODustbin::baseLine);
        f.Field("isClosed", &IODustbin::isClosed);
        f.Field("boomBoom", &IODustbin::boomBoom);
    }

    // The simple object's set-up, kind DUSTBIN, the lid in its filter, the puff, and its pick sound
    // resolved once more against "trash".
    void Init() override;
    bool OnHandleInteractee(IObject* interactee) override;
    IObject* OnPointerDown(engine::Vector2 worldPoint, int pointerId) override;

    // Where the lid sits (local).
    engine::Vector3 baseLine;
    bool isClosed = false;
    engine::Ref<engine::ParticleSystem> boomBoom;
};

// The dustbin's lid: lifting it off a bin opens that bin.
class IODustbinTop : public IOSimple {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        IOSimple::Describe(f);
    }

    void Init() override;
    void SetParent(IEntity* newParent, engine::Transform* parentTransform = nullptr) override;
};

} // namespace Core::Entities
