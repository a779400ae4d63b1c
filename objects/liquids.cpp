#include "objects/liquids.h"

#include <cstdio>

#include "core/framework/sound_manager.h"
#include "core/scene/id.h"
#include "core/scene/interactive_system.h"
#include "core/scene/rest_points.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "objects/eatables.h"

using engine::Color;
using engine::Component;
using engine::Log;
using engine::NextFrame;
using engine::Ref;
using engine::Routine;
using engine::SceneObject;
using engine::Seconds;
using engine::SpriteMask;
using engine::SpriteRenderer;
using engine::Time;
using engine::Transform;
using engine::Vector3;

namespace {
// The renderer of the direct child "filler", inactive included.
SpriteRenderer* FillerOf(const Component& c)
{
    Transform* t = c.transform().Find("filler");
    return t ? t->object()->GetComponent<SpriteRenderer>() : nullptr;
}

std::string ColorText(Color c)
{
    char text[64];
    std::snprintf(text, sizeof text, "RGBA(%.3f, %.3f, %.3f, %.3f)", c.r, c.g, c.b, c.a);
    return text;
}

// The first liquid source on `from` or an ancestor.
Core::Entities::ILiquidFiller* SourceAtOrAbove(const Transform& from)
{
    return from.object()->GetComponentInParent<Core::Entities::ILiquidFiller>();
}

// The first liquid source on or below the nearest object that holds `holder` (the machine it
// belongs to).
Core::Entities::ILiquidFiller* SourceOfOwningObject(const Component& holder)
{
    Transform* up = holder.transform().parent();
    IObject* owner = up ? up->object()->GetComponentInParent<IObject>() : nullptr;
    return owner ? owner->GetComponentInChildren<Core::Entities::ILiquidFiller>(engine::Inactive::Include) : nullptr;
}
} // namespace

namespace Core::Entities {

// ---------------------------------------------------------------- carrier

void IOLiquidCarrier::Init()
{
    IOSimple::Init();
    filler = FillerOf(*this);
    if (filler)
        filler->color = Color::Clear();
}

void IOLiquidCarrier::FillLiquid(ILiquidFiller* source, float waitTime)
{
    // NOTE: a carrier that cannot run routines (put away, inactive) takes no fill: the pending source
    // would never be cleared and every later fill refused.
    if (!source || pending || !isActiveAndEnabled())
        return;
    pending = source;
    pendingLife = dynamic_cast<Component*>(source);
    pendingWatched = pendingLife != nullptr;
    StartCoroutine(Fill(waitTime));
}

void IOLiquidCarrier::OnDisabled()
{
    IOSimple::OnDisabled();
    // Its fill routine has been stopped with the object: the pending source is forgotten with it.
    pending = nullptr;
    pendingLife = nullptr;
}

bool IOLiquidCarrier::SourceAlive() const
{
    // A source that is no component (nothing in the game) cannot be watched and is trusted.
    // NOTE: a watched source is never touched once its ref reads null; the pointer dangles then.
    return pending && (pendingLife || !pendingWatched);
}

Routine IOLiquidCarrier::Fill(float waitTime)
{
    // NOTE: the source may be destroyed at any frame of the wait; it is asked nothing once it is.
    while (waitTime > 0 && SourceAlive()) {
        co_await NextFrame{};
        waitTime -= Time::deltaTime();
    }
    if (SourceAlive() && filler)
        filler->color = pending->GetLiquidColor();
    pending = nullptr;
    pendingLife = nullptr;
}

// ---------------------------------------------------------------- glass

void IOGlass::Init()
{
    IOLiquidCarrier::Init();
    id = ID::GLASS;
    onReleaseFilter.AddInteractors({ID::SIMPLE_PLATE, ID::WATER_TAP, ID::CHARACTER_MOUTH, ID::CHARACTER_HAND, ID::DUSTBIN,
                                    ID::MUG_HOLDER});
    fillerRenderer = FillerOf(*this);
    fillerMask = GetComponentInChildren<SpriteMask>(engine::Inactive::Include);
    if (Core::Systems::SoundManager* audio = iSystem ? iSystem->Audio() : nullptr)
        drinkSound = audio->GetAudioKey(drinkSound, DefaultDrinkSound);
    filler_DownLimit = fillerRenderer ? FillerBottom() : 0;
    // Without a filler there is no bottom to put the mask's top at, and nothing for it to show.
    if (HasLevel()) {
        Transform& m = fillerMask->transform();
        Vector3 p = m.position();
        m.SetPosition({p.x, filler_DownLimit - MaskHalf(), p.z});
    }
}

float IOGlass::MaskHalf() const { return fillerMask->transform().position().y - fillerMask->bounds().min().y; }

float IOGlass::FillerBottom() const { return fillerRenderer->bounds().min().y; }

void IOGlass::MoveMaskY(float dy)
{
    Transform& m = fillerMask->transform();
    Vector3 p = m.position();
    m.SetPosition({p.x, p.y + dy, p.z});
}

void IOGlass::OnDisabled()
{
    IOLiquidCarrier::OnDisabled();
    // The sound and drink routines stopped with the object; a kept handle would silence it for good.
    drinkSoundRoutine = {};
    drinking = false;
}

engine::JsonNode IOGlass::ToJSON(engine::JsonNode node)
{
    // A glass of the scene itself has no template to be made from again: written into the node of
    // what it stands on, it would be looked for in vain on the next visit, where the scene has it anyway.
    if (prefabGuid.empty())
        return node;
    return IOLiquidCarrier::ToJSON(node);
}

bool IOGlass::OnHover(IEntity* interactor)
{
    Log::Info("called onhoverrrrrrrrrrrrrrrrrrrrrrrrr");
    if (interactor && interactor->id == ID::CHARACTER_MOUTH && fillerRenderer && !IsClear(fillerRenderer->color))
        DrinkIt();
    return IOLiquidCarrier::OnHover(interactor);
}

void IOGlass::DrinkIt()
{
    // Without a mask there is no level to lower: the drink is forgotten like a fill.
    if (!HasLevel())
        return;
    float h = MaskHalf();
    if (fillerMask->transform().position().y < FillerBottom() - h) {
        fillerRenderer->color = Color::Clear();
        return;
    }
    MoveMaskY(-DRINK_STEP);
    if (!drinkSoundRoutine)
        drinkSoundRoutine = StartCoroutine(PlayDrinkSound());
}

Routine IOGlass::PlayDrinkSound()
{
    Core::Systems::SoundManager* audio = iSystem ? iSystem->Audio() : nullptr;
    float length = 0;
    if (audio) {
        audio->PlayOneShot(drinkSound, 1);
        if (auto clip = audio->GetAudioClip(drinkSound, DefaultDrinkSound))
            length = clip->length();
    }
    co_await Seconds{length};
    drinkSoundRoutine = {};
}

Routine IOGlass::FillIt()
{
    // NOTE: this runs on the holder that started it, not on the glass: the glass may be destroyed
    // between steps, and nothing of it is touched once it has been.
    Ref<IOGlass> self = this;
    while (self && self->HasLevel()) {
        float maskBottom = self->fillerMask->bounds().min().y;
        if (maskBottom >= self->FillerBottom())
            break;
        self->MoveMaskY(FILL_STEP);
        co_await Seconds{FILL_SECONDS};
    }
}

Routine IOGlass::OnDrink(IEntity* mouth)
{
    Ref<IOGlass> self = this;
    Ref<IEntity> at = mouth;
    drinking = true;
    float timeLeft = DRINK_SECONDS;
    if (fillerRenderer && !IsClear(fillerRenderer->color))
        oneTimeCall = true;
    while (timeLeft > 0 && at && IsOverlapAABB(*at)) {
        co_await NextFrame{};
        if (!self)
            co_return;
        timeLeft -= Time::deltaTime();
    }
    if (timeLeft <= 0) {
        if (fillerRenderer)
            fillerRenderer->color = Color::Clear();
        if (oneTimeCall) {
            if (Core::Systems::SoundManager* audio = iSystem ? iSystem->Audio() : nullptr)
                audio->PlayOneShot(drinkSound, 1);
            oneTimeCall = false;
        }
    }
    drinking = false;
}

// ---------------------------------------------------------------- mug holder

void IEMugHolder::Init() { id = ID::MUG_HOLDER; }

bool IEMugHolder::IsOccupied()
{
    Transform& t = transform();
    for (int i = 0; i < t.childCount(); ++i) {
        SceneObject* o = t.GetChild(i)->object();
        if (!o->isDestroyed() && !o->isDestroyQueued() && o->GetComponent<IObject>())
            return true;
    }
    return false;
}

bool IEMugHolder::OnHandleInteractee(IObject* interactee)
{
    if (!interactee || interactee->id != ID::GLASS)
        return false;
    // NOTE: its own glass is taken again: the host's release pass at a scene's load offers every
    // object to what it stands in, and refused, a glass would leave the slot it was put in.
    if (interactee->transform().parent() != &transform() && IsOccupied())
        return false;
    interactee->SetParent(this);
    Vector3 target = holdPoint;
    if (auto* rest = interactee->GetComponent<Core::RestPoint>())
        target = target - Vector3{rest->restPoint.x, rest->restPoint.y, 0};
    interactee->MoveTo(target, std::nullopt, true);
    return true;
}

void IEMugHolder::OnChildRemoved(IEntity*) {}

void IEMugHolder::FillGlass(Transform* juice)
{
    ILiquidFiller* source = juice ? SourceAtOrAbove(*juice) : SourceOfOwningObject(*this);
    Transform& t = transform();
    // Collected first: a fill may run code that re-parents (a module glass), and the walk must not
    // see the list change under it.
    std::vector<Ref<IOGlass>> glasses;
    for (int i = 0; i < t.childCount(); ++i)
        if (auto* glass = t.GetChild(i)->object()->GetComponent<IOGlass>())
            glasses.emplace_back(glass);
    for (Ref<IOGlass>& glass : glasses) {
        if (!glass)
            continue;
        StartCoroutine(glass->FillIt());
        if (glass)
            glass->FillLiquid(source, 0);
    }
}

void IEMugHolder::EnableColliders(bool status)
{
    if (engine::BoxCollider2D* main = MainCollider())
        main->SetEnabled(status);
    Transform& t = transform();
    for (int i = 0; i < t.childCount(); ++i)
        if (auto* glass = t.GetChild(i)->object()->GetComponent<IOGlass>())
            if (engine::Collider2D* touch = glass->TouchCollider())
                touch->SetEnabled(status);
}

// ---------------------------------------------------------------- water tap

void IOWaterTap::Init() { id = ID::WATER_TAP; }

bool IOWaterTap::OnTap(engine::Vector2, int)
{
    isTap = !isTap;
    if (SceneObject* water = watertap.Get())
        water->SetActive(isTap);
    // On and off alike: turning the water off fills what stands under it too.
    for (IEntity* e : GetCastedInteractors())
        if (auto* carrier = dynamic_cast<IOLiquidCarrier*>(e))
            carrier->FillLiquid(this, FILL_SECONDS);
    return true;
}

void IOWaterTap::FillWater(IEntity* entity)
{
    if (!isTap)
        return;
    if (auto* carrier = dynamic_cast<IOLiquidCarrier*>(entity))
        carrier->FillLiquid(this, FILL_SECONDS);
}

// ---------------------------------------------------------------- juicer

void IEJuicer::Init()
{
    id = ID::JUICER;
    isStatic = true;
    animator = GetComponentInChildren<engine::Animator>(engine::Inactive::Include);
    director = GetComponent<engine::PlayableDirector>();
    if (Transform* falling = transform().Find("Juice_controller/Juice_falling"))
        juiceSpriteRenderer = falling->object()->GetComponent<SpriteRenderer>();
    if (!slot)
        if (Transform* up = transform().parent())
            slot = up->object()->GetComponentInChildren<IEMugHolder>(engine::Inactive::Include);
    // NOTE: without a slot there is nowhere to pour; said once here, then every eatable and tap is
    // refused so that no fruit is used up for nothing.
    if (!slot)
        Log::Error("IEJuicer " + object()->name() + ": no mug holder to pour into; it takes nothing");
}

bool IEJuicer::OnHandleInteractee(IObject* interactee)
{
    auto* eatable = dynamic_cast<IOEatableAdvanced*>(interactee);
    // NOTE: while it pours its colliders are off, so no drop finds it; one handed over directly is
    // refused too, or the first pour's end would unlock the machine in the middle of the second.
    if (!slot || pouring || !eatable || !eatable->Juiceable() || eatable->isGone())
        return false;
    // NOTE: read before the eatable is disposed of: a spawnable one is destroyed by it.
    Color juice = eatable->juiceColor;
    eatable->TryDestroyEatable();
    liquidColor = juice;
    if (juiceSpriteRenderer)
        juiceSpriteRenderer->color = juice;
    Pour();
    return true;
}

bool IEJuicer::OnTap(engine::Vector2, int)
{
    if (!slot || pouring)
        return false;
    if (juiceSpriteRenderer)
        juiceSpriteRenderer->color = liquidColor;
    if (animator)
        animator->Play(DefaultTapState);
    Pour();
    return true;
}

void IEJuicer::Pour()
{
    if (director && juicerWithJuice)
        director->Play(juicerWithJuice);
    StartCoroutine(SetSlotStatic(juicerWithJuice ? juicerWithJuice->duration() : 0));
}

Color IEJuicer::GetLiquidColor()
{
    Log::Info("liquidColor = " + ColorText(liquidColor));
    return liquidColor;
}

void IEJuicer::OnDisabled()
{
    IObject::OnDisabled();
    // NOTE: a pour stopped half-way (the machine put away) would leave it and its slot untouchable.
    if (pouring)
        Lock(false);
}

void IEJuicer::Lock(bool locked)
{
    pouring = locked;
    if (engine::BoxCollider2D* main = MainCollider())
        main->SetEnabled(!locked);
    if (engine::Collider2D* touch = touchCollider.Get())
        touch->SetEnabled(!locked);
    if (IEMugHolder* holder = slot.Get())
        holder->EnableColliders(!locked);
}

Routine IEJuicer::SetSlotStatic(float sec)
{
    TouchCollider();
    Lock(true);
    co_await Seconds{sec};
    if (IEMugHolder* holder = slot.Get()) {
        // Its own transform, not the holder's owner: the slot stands beside the juicer, and the
        // nearest object holding it may be some other machine or none.
        holder->FillGlass(&transform());
    }
    Lock(false);
}

} // namespace Core::Entities
