#pragma once

#include <memory>
#include <string>

#include "core/scene/io_simple.h"
#include "core/scene/iobject.h"
#include "engine/animation/animator.h"
#include "engine/animation/playable_director.h"
#include "engine/math/color.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite_mask.h"
#include "engine/render/sprite_renderer.h"

namespace Core::Entities {

// A source of liquid: a tap, a juicer, a module's bottle or pot. Carriers hold one while a fill is
// pending and ask its colour only when the fill lands, so a source that changes colour meanwhile
// (a juicer given another fruit) gives the new one.
//
// NOTE: in an object class these two follow the object's own virtual operations; implement them
// on the component itself so that a carrier can tell when the source has been destroyed.
class ILiquidFiller {
public:
    virtual ~ILiquidFiller() = default;
    virtual IEntity* GetEntity() = 0;
    virtual engine::Color GetLiquidColor() = 0;
};

// A draggable object whose child "filler" shows the liquid it carries; clear is empty. One fill at a
// time: a request while another is pending is dropped, not queued.
class IOLiquidCarrier : public IOSimple {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        IOSimple::Describe(f);
        f.Field("filler", &IOLiquidCarrier::filler);
    }

    // The plain object's, then the "filler" child's renderer found and made clear.
    void Init() override;
    void OnDisabled() override;

    // Colours the filler with the source's colour after `waitTime` seconds of frame time; 0 colours
    // within the call. Nothing for no source or while a fill is pending. A source destroyed before
    // its fill lands gives nothing.
    void FillLiquid(ILiquidFiller* source, float waitTime);
    ILiquidFiller* liquidFiller() const { return pending; }

    // None when the carrier has no "filler" child: fills are then accepted and forgotten.
    engine::Ref<engine::SpriteRenderer> filler;

protected:
    static bool IsClear(engine::Color c) { return c == engine::Color::Clear(); }

private:
    engine::Routine Fill(float waitTime);
    bool SourceAlive() const;

    ILiquidFiller* pending = nullptr;
    // The pending source's component, when it is one: reads null once the source is destroyed.
    engine::Ref<engine::Component> pendingLife;
    bool pendingWatched = false;
};

// A glass: the level is a sprite mask over the filler, the filler shows only inside it. Empty is the
// mask's top at the filler's bottom, full its bottom there. Filling raises the mask, drinking lowers
// it; the colour comes from the carrier's fills and goes once drinking has emptied the glass. Neither
// colour nor level is saved.
class IOGlass : public IOLiquidCarrier {
public:
    static inline const std::string DefaultDrinkSound = "drinking juice sound";
    static constexpr float DRINK_STEP = 0.008f;   // world units the mask goes down per drink step
    static constexpr float FILL_STEP = 0.01f;     // world units it goes up per fill step
    static constexpr float FILL_SECONDS = 0.01f;  // between fill steps
    static constexpr float DRINK_SECONDS = 5.5f;  // a drink routine empties the glass after this

    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        IOLiquidCarrier::Describe(f);
        f.Field("fillerRenderer", &IOGlass::fillerRenderer);
        f.Field("drinkSound", &IOGlass::drinkSound);
        f.Field("drinking", &IOGlass::drinking);
        f.Field("oneTimeCall", &IOGlass::oneTimeCall);
        f.Field("fillerMask", &IOGlass::fillerMask);
        f.Field("filler_DownLimit", &IOGlass::filler_DownLimit);
    }

    // Kind GLASS with plates, taps, mouths, hands, the dustbin and mug holders in the filter; the mask
    // put with its top at the filler's bottom, so the glass starts empty whatever its template shows.
    void Init() override;
    void OnDisabled() override;
    // A glass without a template guid (one the scene places) is never saved, wherever it stands.
    engine::JsonNode ToJSON(engine::JsonNode node = {}) override;
    // Over a mouth, with something in the glass, one drink step. Never takes the hover.
    bool OnHover(IEntity* interactor) override;

    // One drink step: the mask down by DRINK_STEP with the drink sound kept going; once the mask's
    // top is below the filler's bottom, the filler made clear instead.
    void DrinkIt();
    // The level up to full, FILL_STEP every FILL_SECONDS; the colour is left alone. Started by the
    // holder that fills the glass, on itself: it ends when the glass is destroyed.
    engine::Routine FillIt();
    // Drinks for DRINK_SECONDS while the glass overlaps the mouth: run out, it empties (clear, one
    // closing sound); taken away first, it keeps its colour and level.
    engine::Routine OnDrink(IEntity* mouth);
    engine::Routine PlayDrinkSound();

    engine::Ref<engine::SpriteRenderer> fillerRenderer;
    std::string drinkSound;
    bool drinking = false;
    bool oneTimeCall = true;
    engine::Ref<engine::SpriteMask> fillerMask;
    // World y of the filler's bottom when the glass was initialised; 0 without a filler.
    float filler_DownLimit = 0;

private:
    bool HasLevel() const { return fillerRenderer && fillerMask; }
    // The mask's position y less its lower bound: half its height for a centred mask.
    float MaskHalf() const;
    float FillerBottom() const;
    void MoveMaskY(float dy);
    engine::RoutineHandle drinkSoundRoutine;
};

// A slot that keeps one glass at its hold point and fills it when its machine has poured.
class IEMugHolder : public IEntity {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        IEntity::Describe(f);
        f.Field("holdPoint", &IEMugHolder::holdPoint);
    }

    void Init() override;
    // A glass (kind GLASS) when free, or the one it holds: parented and moved, local, to holdPoint
    // less its rest point.
    bool OnHandleInteractee(IObject* interactee) override;
    // The glass keeps no record here: occupancy is read from the children each time.
    void OnChildRemoved(IEntity* child) override;

    // True when a direct child is an object. Module holders answer otherwise.
    virtual bool IsOccupied();
    // Every glass directly below: its level raised (the routine runs on the holder) and its colour
    // taken at once from the first source on `juice` or its parents; with no transform, from the
    // first source on or below the nearest object holding the holder.
    void FillGlass(engine::Transform* juice);
    // The holder's main collider and its glasses' touch colliders: off while a machine pours.
    void EnableColliders(bool status);

    // Local position of the held glass.
    engine::Vector3 holdPoint;
};

// A sink's tap: each tap turns the water on or off and, either way, fills every carrier under it one
// second later. A glass put under running water stays as it is until the tap is tapped again.
class IOWaterTap : public IObject, public ILiquidFiller {
public:
    static constexpr float FILL_SECONDS = 1;

    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        IObject::Describe(f);
        f.Field("liquidColor", &IOWaterTap::liquidColor);
        f.Field("watertap", &IOWaterTap::watertap);
        f.Field("isTap", &IOWaterTap::isTap);
    }

    // Kind WATER_TAP; the filter stays empty.
    void Init() override;
    bool OnTap(engine::Vector2 worldPoint, int pointerId) override;

    IEntity* GetEntity() override { return this; }
    engine::Color GetLiquidColor() override { return liquidColor; }
    // While the water runs, fills that carrier as a tap would.
    void FillWater(IEntity* entity);

    engine::Color liquidColor = engine::Color::Blue();
    // The running water, shown while it runs.
    engine::Ref<engine::SceneObject> watertap;
    bool isTap = false;
};

// The juice machine: a juiceable eatable dropped on it is used up and poured, as juice of its colour,
// into the glass in its slot once the pouring timeline has run; a tap pours the last juice again.
// While it pours, neither it nor its slot can be touched or given anything.
class IEJuicer : public IObject, public ILiquidFiller {
public:
    static inline const std::string DefaultTapState = "anim0";

    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        IObject::Describe(f);
        f.Field("slot", &IEJuicer::slot);
        f.Field("juicerWithJuice", &IEJuicer::juicerWithJuice);
        f.Field("juicerWithoutJuice", &IEJuicer::juicerWithoutJuice);
        f.Field("director", &IEJuicer::director);
        f.Field("liquidColor", &IEJuicer::liquidColor);
        f.Field("animator", &IEJuicer::animator);
        f.Field("juiceSpriteRenderer", &IEJuicer::juiceSpriteRenderer);
    }

    // Kind JUICER, static; its player, animator and falling juice found; without a slot of its own the
    // first holder below its parent. A juicer left without one logs it and refuses everything.
    void Init() override;
    // A juiceable eatable: its colour read, then the eatable used up, and the pour started.
    bool OnHandleInteractee(IObject* interactee) override;
    // Pours the last juice again (clear before the first one).
    bool OnTap(engine::Vector2 worldPoint, int pointerId) override;
    // A pour cut short gives the machine and its slot back to the finger.
    void OnDisabled() override;

    IEntity* GetEntity() override { return this; }
    // Logs "liquidColor = " and the colour.
    engine::Color GetLiquidColor() override;

    // Its colliders and the slot's off for `sec` seconds, then the slot's glass filled, all on again.
    engine::Routine SetSlotStatic(float sec);

    engine::Ref<IEMugHolder> slot;
    std::shared_ptr<engine::TimelineAsset> juicerWithJuice;
    std::shared_ptr<engine::TimelineAsset> juicerWithoutJuice;
    engine::Ref<engine::PlayableDirector> director;
    engine::Color liquidColor = engine::Color::Clear();
    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::SpriteRenderer> juiceSpriteRenderer;

private:
    void Pour();
    // Its main and touch colliders and the slot's off (locked) or on again.
    void Lock(bool locked);
    bool pouring = false;
};

} // namespace Core::Entities

// A garden tap over a lake: a plain object that holds its water's particle system.
class LakeTap : public IOSimple {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        IOSimple::Describe(f);
        f.Field("waterTap", &LakeTap::waterTap);
    }

    engine::Ref<engine::ParticleSystem> waterTap;
};
