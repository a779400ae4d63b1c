#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/scene/character_links.h"
#include "core/scene/io_simple.h"
#include "engine/core/asset.h"
#include "engine/core/routine.h"
#include "engine/math/color.h"
// Complete for the field table, which the registration builds from this header alone.
#include "engine/render/sprite_renderer.h"

namespace Core::Entities {

// Food a character eats: hovering a mouth opens it, released on it it is eaten (the mouth hands it
// to the scene's trash, which asks OnDump first: a plain eatable respawns like any simple object).
class IOEatable : public IOSimple, public IEatableLink {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        IOSimple::Describe(f);
    }

    // The simple object's set-up, then kind EATABLE and the mouths and plates added to its filter.
    void Init() override;
    // Over a character's mouth, the mouth is told (it may open); never the hover target itself.
    bool OnHover(IEntity* entity) override;

    // ---- virtual operations added here
    // Hides the eatable's object. Nothing in the game calls it; subclasses may.
    virtual void OnConsume();
};

// An eatable that is cut, cooked, juiced and combined. Each of these makes a new object from a
// template where the eatable lies; the used one is then destroyed when it was made at run time
// (`spawnable`), or, when the scene owns it, taken 100 units down out of sight and brought back to
// where it started 5 s later.
//
// NOTE: a product is made after a wait (the cut's clip, the oven's), and the eatable may be eaten,
// binned or destroyed meanwhile. Every step that runs after a wait asks `isGone()` of the eatable
// it works on (and the product's next-frame step asks it of the product) and stops when it is.
// NOTE: `processedEatable` entries are compared by template identity; an entry that names no
// template (a broken reference in the file) matches nothing.
class IOEatableAdvanced : public IOEatable {
public:
    // Seconds a used scene eatable stays out of sight before it comes back.
    static constexpr float RESPAWN_SECONDS = 5;

    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        IOEatable::Describe(f);
        f.Field("cuttedPrefab", &IOEatableAdvanced::cuttedPrefab);
        f.Field("preparedEatablePrefab", &IOEatableAdvanced::preparedEatablePrefab);
        f.Field("processedEatable", &IOEatableAdvanced::processedEatable);
        f.Field("juiceColor", &IOEatableAdvanced::juiceColor);
        f.Field("eatableColor", &IOEatableAdvanced::eatableColor);
        f.Field("spawnable", &IOEatableAdvanced::spawnable);
        f.Field("cutable", &IOEatableAdvanced::cutable);
        f.Field("juiceable", &IOEatableAdvanced::juiceable);
        f.Field("prepared", &IOEatableAdvanced::prepared);
        f.Field("cutted", &IOEatableAdvanced::cutted);
        f.Field("interactableWithPot", &IOEatableAdvanced::interactableWithPot);
        f.Field("eatableId", &IOEatableAdvanced::eatableId);
        f.Field("index", &IOEatableAdvanced::index);
        f.Field("spriteRenderers", &IOEatableAdvanced::spriteRenderers);
        f.Field("deltaPosForChangePosition", &IOEatableAdvanced::deltaPosForChangePosition);
    }

    // A colour counts as none when all four components are 0.
    static bool IsDefaultColor(engine::Color c);

    // The eatable's set-up, its filter, every sprite renderer below it; then the colour rule:
    // a juice colour makes it juiceable and, with no eatable colour, gives it that colour and makes
    // it take to pots; an eatable colour alone makes it take to pots; both given, `interactableWithPot`
    // keeps the template's value. `eatableId` = its instance id.
    void Init() override;
    // The combination: another advanced eatable whose products share one with this one's makes it
    // here (a spawnable dropped one is used up, a scene one stays where it was released).
    bool OnHandleInteractee(IObject* interactee) override;
    // The base item; while it is away out of sight it is saved where it comes back to, since a
    // scene left meanwhile would otherwise keep it 100 units down for good.
    engine::JsonNode ToJSON(engine::JsonNode node = {}) override;
    // What the trash asks once a mouth has eaten it: TryDestroyEatable, and true.
    bool OnDump() override;

    // Finds the first of the dropped one's products in this one's list; sets `index` to where it
    // lies in this list. False when none is shared.
    bool IsMatch(const IOEatableAdvanced& dropped);
    // Hides this eatable, waits `sec`, makes `product` in its place and, a frame later, gives the
    // product its host and disposes of this eatable.
    engine::RoutineHandle InstantiateObject(std::shared_ptr<engine::Template> product, float sec);
    // A spawnable eatable is destroyed; a scene one goes out of sight and comes back (ChangePosition).
    void TryDestroyEatable();
    // Disarms; with a `cuttedPrefab`, its pieces are made at once.
    void ProcessCutting();
    // Cooking: the cooked template after `sec`, or without one a hide-and-show of `sec`.
    void PrepareEatable(float sec);
    // Sprites and touch off for `sec`, then back on.
    engine::RoutineHandle RespawnSameObject(float sec);
    // Main collider off for `sec`, then on, and armed again when it can be cut further and still
    // lies on a chopping pad. The pad that holds it runs it (pad.StartCoroutine); it touches the
    // eatable after the wait only when it still exists, so it may outlive it.
    engine::Routine ActiveEatable(float sec);

    void disableSpriteRenderers();
    void enableSpriteRenderers();

    // Destroyed, queued for it, inactive, or away out of sight waiting to come back.
    bool isGone() const;

    bool Cutable() const { return cutable; }
    void SetCutable(bool value) { cutable = value; }
    bool Cutted() const { return cutted; }
    bool Prepared() const { return prepared; }
    bool Juiceable() const { return juiceable; }
    bool InteractableWithPot() const { return interactableWithPot; }

    std::shared_ptr<engine::Template> cuttedPrefab;
    std::shared_ptr<engine::Template> preparedEatablePrefab;
    std::vector<std::shared_ptr<engine::Template>> processedEatable;
    engine::Color juiceColor = engine::Color::Clear();
    engine::Color eatableColor = engine::Color::Clear();
    bool spawnable = false;
    bool cutable = false;
    bool juiceable = false;
    bool prepared = false;
    bool cutted = false;
    bool interactableWithPot = false;
    int eatableId = 0;
    int index = 0;
    std::vector<engine::Ref<engine::SpriteRenderer>> spriteRenderers;
    engine::Vector3 deltaPosForChangePosition{0, 100, 0};

private:
    engine::Routine MakeProduct(std::shared_ptr<engine::Template> product, float sec);
    engine::Routine ChangePosition();
    engine::Routine HideAndShow(float sec);
    void SetTouchOn(bool on);
    // True from the move out of sight until it is back at its start.
    bool away = false;
    // True while it is hidden, waiting to make a product.
    bool making = false;
};

// A knife: dragged over an armed advanced eatable it plays its cut and then cuts it.
class IOKnife : public IOSimple {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        IOSimple::Describe(f);
        f.Field("knife", &IOKnife::knife);
        f.Field("knifeAnim", &IOKnife::knifeAnim);
        f.Field("playingAnim", &IOKnife::playingAnim);
    }

    // The simple object's set-up, then kind KNIFE, released onto eatables too.
    void Init() override;
    // Over an armed advanced eatable, with no cut playing: the cut starts. Never the hover target.
    bool OnHover(IEntity* entity) override;

    // The eatable disarmed at once, the cutting picture for its clip's length, then the cut.
    engine::RoutineHandle TryPlayAnimation(IOEatableAdvanced* eatable);

    engine::Ref<engine::SceneObject> knife;
    engine::Ref<engine::SceneObject> knifeAnim;
    bool playingAnim = false;

private:
    engine::Routine Cut(engine::Ref<IOEatableAdvanced> eatable);
};

// A chopping pad: holds one advanced eatable at `baseline` and arms it for the knife.
class IEChoppingPad : public IEntity {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        IEntity::Describe(f);
        f.Field("baseline", &IEChoppingPad::baseline);
        f.Field("delay", &IEChoppingPad::delay);
    }

    // Kind CHOPPING_PAD.
    void Init() override;
    // One draggable object at a time, advanced eatables only: parented and moved to `baseline`.
    bool OnHandleInteractee(IObject* interactee) override;
    // A fresh piece is armed after `delay` (its collider off meanwhile); anything else at once.
    void OnChildAttached(IEntity* child) override;
    // An eatable taken off is disarmed.
    void OnChildRemoved(IEntity* child) override;

    // Local position of the eatable on the pad.
    engine::Vector3 baseline;
    // Seconds a fresh piece rests before it can be cut again.
    float delay = 0;
};

} // namespace Core::Entities

// A plain eatable of its own kind: lands on surfaces, belts and in bins.
class IOFood : public Core::Entities::IOEatable {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        Core::Entities::IOEatable::Describe(f);
    }

    // Registers "SetStatic" (an int argument, non-zero for true) for controls and events.
    void OnCreated() override;
    // The eatable's set-up, then kind FOOD and its filter.
    void Init() override;
    // Sets `isStatic` and logs it.
    void SetStatic(bool status);
};
