/*
 * Opens mouths that food is held over and turns food into other food. Cutting, cooking and
 * combining all end in IOEatableAdvanced::MakeProduct, which hides the eatable, waits, creates the
 * product from a template and leaves it to FinishProduct to use the old one up a frame later. The
 * pad and the knife work together through the `cutable` flag: the pad sets it on an attached
 * eatable, the knife starts on it and clears it. An eatable can vanish during the waits, so
 * `making`, `away` and isGone() decide whether a step may still go on.
 */
#include "objects/eatables.h"

#include <variant>

#include "characters/character/character_mouth.h"
#include "core/scene/id.h"
#include "core/scene/interactive_system.h"
#include "engine/animation/animator.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/render/sprite_renderer.h"

using engine::Log;
using engine::NextFrame;
using engine::Ref;
using engine::Routine;
using engine::RoutineHandle;
using engine::SceneObject;
using engine::Seconds;
using engine::World;

namespace Core::Entities {

namespace {

// The step a product takes one frame after it was made: it joins its host, and the eatable it came
// from is used up. Run by the host, not by either object, so that each half still happens when the
// other object is gone by then; each half checks its own object first.
Routine FinishProduct(Ref<IObject> product, Ref<IOEatableAdvanced> from)
{
    co_await NextFrame{};
    if (IObject* p = product.Get(); p && !p->object()->isDestroyQueued())
        p->SetISystem();
    if (IOEatableAdvanced* e = from.Get(); e && !e->isGone())
        e->TryDestroyEatable();
}

// Templates are equal as the same object or by the same non-empty path, so one loaded twice still
// matches. Two different ones without a path do not.
bool SameTemplate(const std::shared_ptr<engine::Template>& a, const std::shared_ptr<engine::Template>& b)
{
    if (!a || !b)
        return false;
    return a == b || (!a->path().empty() && a->path() == b->path());
}

} // namespace

// ---------------------------------------------------------------- eatable

void IOEatable::Init()
{
    IOSimple::Init();
    id = ID::EATABLE;
    onReleaseFilter.AddInteractors({ID::CHARACTER_MOUTH, ID::SIMPLE_PLATE, ID::FOUR_LEGGED_MOUTH});
}

bool IOEatable::OnHover(IEntity* entity)
{
    // Both the kind and the type have to fit. A four-legged mouth is in the release filter but is
    // not opened here.
    if (entity && entity->id == ID::CHARACTER_MOUTH)
        if (auto* mouth = dynamic_cast<CharacterMouth*>(entity))
            mouth->OpenMouth(this);
    return IOSimple::OnHover(entity);
}

void IOEatable::OnConsume() { object()->SetActive(false); }

// ---------------------------------------------------------------- advanced eatable

bool IOEatableAdvanced::IsDefaultColor(engine::Color c) { return c.r == 0 && c.g == 0 && c.b == 0 && c.a == 0; }

void IOEatableAdvanced::Init()
{
    IOEatable::Init();
    onReleaseFilter.AddInteractors({ID::CHOPPING_PAD, ID::JUICER, ID::OVEN, ID::EATABLE, ID::SIMPLE_PLATE});
    spriteRenderers.clear();
    for (engine::SpriteRenderer* r : GetComponentsInChildren<engine::SpriteRenderer>(engine::Inactive::Include))
        spriteRenderers.emplace_back(r);
    // Opaque black (0, 0, 0, 1) counts as a colour, since its alpha is not 0. With only a juice
    // colour of (1, 0, 0, 1), eatableColor becomes the same red and the eatable takes to pots as
    // well.
    if (!IsDefaultColor(juiceColor)) {
        juiceable = true;
        if (IsDefaultColor(eatableColor)) {
            eatableColor = juiceColor;
            interactableWithPot = true;
        }
    } else if (!IsDefaultColor(eatableColor)) {
        interactableWithPot = true;
    }
    eatableId = object()->GetInstanceID();
}

bool IOEatableAdvanced::OnHandleInteractee(IObject* interactee)
{
    auto* dropped = dynamic_cast<IOEatableAdvanced*>(interactee);
    if (!interactee || interactee->id != ID::EATABLE || !dropped || dropped == this)
        return false;
    // Ids are given at Init: a copy not yet initialised carries its template's 0.
    if (eatableId != 0 && dropped->eatableId == eatableId)
        return false;
    // Hidden while it makes a product, or away waiting to come back: it is no longer there to
    // combine, and a second product from one eatable would be food from nothing.
    if (making || isGone())
        return false;
    // Asked last because a match overwrites `index`, by which the product below is picked.
    if (!IsMatch(*dropped))
        return false;
    if (dropped->spawnable)
        dropped->TryDestroyEatable();
    InstantiateObject(processedEatable[static_cast<size_t>(index)], 0);
    return true;
}

engine::JsonNode IOEatableAdvanced::ToJSON(engine::JsonNode node)
{
    engine::JsonNode out = IOEatable::ToJSON(std::move(node));
    if (away && out.IsObject() && out.HasKey("pos"))
        out.Set("pos", engine::JsonNode::FromVector(StartPosition));
    return out;
}

bool IOEatableAdvanced::OnDump()
{
    TryDestroyEatable();
    return true;
}

bool IOEatableAdvanced::IsMatch(const IOEatableAdvanced& dropped)
{
    // The dropped one's order decides: with [B, A] dropped on [A, B], B is tried first and `index`
    // becomes 1. Without a match `index` keeps its old value.
    for (const auto& wanted : dropped.processedEatable) {
        if (!wanted)
            continue;
        for (size_t i = 0; i < processedEatable.size(); ++i)
            if (SameTemplate(processedEatable[i], wanted)) {
                index = static_cast<int>(i);
                return true;
            }
    }
    return false;
}

RoutineHandle IOEatableAdvanced::InstantiateObject(std::shared_ptr<engine::Template> product, float sec)
{
    return StartCoroutine(MakeProduct(std::move(product), sec));
}

Routine IOEatableAdvanced::MakeProduct(std::shared_ptr<engine::Template> product, float sec)
{
    // Set before the wait, so that OnHandleInteractee refuses an eatable dropped on this one
    // meanwhile.
    making = true;
    disableSpriteRenderers();
    SetTouchOn(false);
    co_await Seconds{sec};
    making = false;
    // Eaten or binned while it was hidden: whatever became of it, there is nothing to make from.
    if (isGone())
        co_return;
    if (!product) {
        Log::Warning("'" + object()->name() + "': no template to make; it shows again");
        enableSpriteRenderers();
        SetTouchOn(true);
        co_return;
    }
    InteractiveSystem* host = iSystem.Get();
    IEntity* holder = Parent();
    SceneObject* under = holder ? holder->object() : (host ? host->object() : nullptr);
    SceneObject* made = World::Current().Instantiate(*product, Position(), transform().rotation(), under);
    auto* result = made->GetComponent<IObject>();
    if (!result) {
        // Nothing could ever pick it up or save it: it is not made, and the eatable stays as it was.
        Log::Warning("'" + made->name() + "' made from '" + object()->name() + "' is no draggable object");
        World::Current().Destroy(made);
        enableSpriteRenderers();
        SetTouchOn(true);
        co_return;
    }
    auto* advanced = dynamic_cast<IOEatableAdvanced*>(result);
    if (advanced) {
        // Comparing pointers is enough here: ProcessCutting and PrepareEatable pass these very
        // fields. The flags have to be set before SetParent, because a pad's OnChildAttached asks
        // Cutted() to tell a fresh piece from a whole eatable.
        if (product == preparedEatablePrefab)
            advanced->prepared = true;
        else if (product == cuttedPrefab)
            advanced->cutted = true;
    }
    // Held as a Ref because attaching it notifies the holder, and the product may no longer exist
    // afterwards.
    Ref<IObject> kept = result;
    if (holder) {
        result->SetParent(holder);
        if (kept && advanced && advanced->cutted && transform().parent())
            result->transform().SetParent(transform().parent(), true);
        if (kept)
            result->SetLocalPosition(LocalPosition());
    }
    // Joining the host waits a frame: the holder's notice may still move the product this frame.
    if (host)
        host->StartCoroutine(FinishProduct(kept, Ref<IOEatableAdvanced>(this)));
    else
        StartCoroutine(FinishProduct(kept, Ref<IOEatableAdvanced>(this)));
}

void IOEatableAdvanced::TryDestroyEatable()
{
    making = false;
    if (spawnable) {
        World::Current().Destroy(object());
        return;
    }
    // A second call while it is away must not start another trip, which would take it a further
    // 100 units down.
    if (!away)
        StartCoroutine(ChangePosition());
}

Routine IOEatableAdvanced::ChangePosition()
{
    away = true;
    enableSpriteRenderers();
    SetTouchOn(true);
    // The offset is subtracted: from y 2 the default of 100 leads to y -98.
    SetPosition(Position() - deltaPosForChangePosition);
    SetParent(nullptr);
    co_await Seconds{RESPAWN_SECONDS};
    SetPosition(StartPosition);
    // The cut disarmed it, so an eatable that has a cut template is armed again for its next use.
    if (cuttedPrefab)
        cutable = true;
    // Cleared before OnReleased, so that whatever the release reaches finds the eatable present.
    away = false;
    OnReleased();
}

void IOEatableAdvanced::ProcessCutting()
{
    cutable = false;
    if (cuttedPrefab)
        InstantiateObject(cuttedPrefab, 0);
}

void IOEatableAdvanced::PrepareEatable(float sec)
{
    if (preparedEatablePrefab)
        InstantiateObject(preparedEatablePrefab, sec);
    else
        RespawnSameObject(sec);
}

RoutineHandle IOEatableAdvanced::RespawnSameObject(float sec) { return StartCoroutine(HideAndShow(sec)); }

Routine IOEatableAdvanced::HideAndShow(float sec)
{
    disableSpriteRenderers();
    SetTouchOn(false);
    co_await Seconds{sec};
    if (away)
        co_return; // its way back shows it
    enableSpriteRenderers();
    SetTouchOn(true);
}

Routine IOEatableAdvanced::ActiveEatable(float sec)
{
    // Runs on the pad: after the wait `this` may be gone, so only `self` is used from then on.
    Ref<IOEatableAdvanced> self = this;
    if (engine::BoxCollider2D* c = MainCollider())
        c->SetEnabled(false);
    co_await Seconds{sec};
    IOEatableAdvanced* e = self.Get();
    if (!e || e->object()->isDestroyQueued())
        co_return;
    if (engine::BoxCollider2D* c = e->MainCollider())
        c->SetEnabled(true);
    // The parent is asked again because the piece may have been taken off the pad during the wait.
    // A piece with no further cut template stays disarmed.
    if (e->cuttedPrefab && dynamic_cast<IEChoppingPad*>(e->Parent()))
        e->cutable = true;
}

// Works on the list Init gathered: entries destroyed since are skipped, and renderers added later
// are not covered until Init runs again.
void IOEatableAdvanced::disableSpriteRenderers()
{
    for (auto& r : spriteRenderers)
        if (r)
            r->SetEnabled(false);
}

void IOEatableAdvanced::enableSpriteRenderers()
{
    for (auto& r : spriteRenderers)
        if (r)
            r->SetEnabled(true);
}

bool IOEatableAdvanced::isGone() const
{
    // An eatable that is only hidden, as while it cooks, is not gone: switching off sprites and
    // touch leaves its object active. The null and destroyed checks come first, so
    // activeInHierarchy is asked only of an object that still exists.
    const SceneObject* o = object();
    return !o || o->isDestroyed() || o->isDestroyQueued() || !o->activeInHierarchy() || away;
}

void IOEatableAdvanced::SetTouchOn(bool on)
{
    if (engine::Collider2D* c = TouchCollider())
        c->SetEnabled(on);
}

// ---------------------------------------------------------------- knife

void IOKnife::Init()
{
    IOSimple::Init();
    id = ID::KNIFE;
    onReleaseFilter.AddInteractors({ID::EATABLE});
}

bool IOKnife::OnHover(IEntity* entity)
{
    if (!playingAnim)
        if (auto* eatable = dynamic_cast<IOEatableAdvanced*>(entity); eatable && eatable->Cutable())
            TryPlayAnimation(eatable);
    return IOSimple::OnHover(entity);
}

RoutineHandle IOKnife::TryPlayAnimation(IOEatableAdvanced* eatable)
{
    if (!eatable)
        return {};
    playingAnim = true;
    // Disarmed before the clip, so that a second knife over the same eatable does not start on it
    // too.
    eatable->SetCutable(false);
    if (knife)
        knife->SetActive(false);
    if (knifeAnim)
        knifeAnim->SetActive(true);
    return StartCoroutine(Cut(Ref<IOEatableAdvanced>(eatable)));
}

Routine IOKnife::Cut(Ref<IOEatableAdvanced> eatable)
{
    // Read once the cutting picture is shown: its animator has just entered the cut.
    engine::Animator* a = knifeAnim ? knifeAnim->GetComponent<engine::Animator>() : nullptr;
    const float length = a ? a->GetCurrentStateLength(0) : 0;
    co_await Seconds{length};
    if (knifeAnim)
        knifeAnim->SetActive(false);
    if (knife)
        knife->SetActive(true);
    // Eaten, binned or destroyed during the clip: there is nothing left to cut.
    if (IOEatableAdvanced* e = eatable.Get(); e && !e->isGone())
        e->ProcessCutting();
    // Cleared last, whether or not the eatable was cut, or the knife could not start another cut.
    playingAnim = false;
}

// ---------------------------------------------------------------- chopping pad

void IEChoppingPad::Init() { id = ID::CHOPPING_PAD; }

bool IEChoppingPad::OnHandleInteractee(IObject* interactee)
{
    const engine::Transform& t = transform();
    // Only direct children carrying an IObject count as load, so a plain picture below the pad
    // does not fill it.
    for (int i = 0; i < t.childCount(); ++i)
        if (t.GetChild(i)->object()->GetComponent<IObject>())
            return false;
    if (!dynamic_cast<IOEatableAdvanced*>(interactee))
        return false;
    // The parent comes first: `baseline` is a local position and is measured from the pad.
    interactee->SetParent(this);
    interactee->MoveTo(baseline, std::nullopt, true);
    return true;
}

void IEChoppingPad::OnChildAttached(IEntity* child)
{
    auto* eatable = dynamic_cast<IOEatableAdvanced*>(child);
    if (!eatable)
        return;
    // A new piece arrives here with its flag already set by MakeProduct. A cut piece put back on
    // the pad later waits the same delay again.
    if (eatable->Cutted())
        StartCoroutine(eatable->ActiveEatable(delay));
    else
        eatable->SetCutable(true);
}

void IEChoppingPad::OnChildRemoved(IEntity* child)
{
    // The knife asks only Cutable(), not where the eatable lies, so leaving the pad has to clear
    // it here.
    if (auto* eatable = dynamic_cast<IOEatableAdvanced*>(child))
        eatable->SetCutable(false);
}

} // namespace Core::Entities

// ---------------------------------------------------------------- food

void IOFood::OnCreated()
{
    Core::Entities::IOEatable::OnCreated();
    RegisterMethod("SetStatic", [this](const engine::MessageArg& arg) {
        // An argument of any other type gives false, as does 0; 1 and 0.5 both give true.
        const int* i = std::get_if<int>(&arg);
        const float* f = std::get_if<float>(&arg);
        SetStatic((i && *i != 0) || (f && *f != 0));
    });
}

void IOFood::Init()
{
    Core::Entities::IOEatable::Init();
    // Replaces the EATABLE kind set by the base Init, so it has to come after that call. The
    // mouths and plates added there stay in the filter.
    id = ID::FOOD;
    onReleaseFilter.AddInteractors({ID::GROUNDSURFACE, ID::CONVEYOR_BELT, ID::DUSTBIN});
}

void IOFood::SetStatic(bool status)
{
    isStatic = status;
    Log::Info(std::string("static called ") + (status ? "True" : "False"));
}
