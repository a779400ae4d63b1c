/*
 * Cooks food in an oven, serves and carries it on plates, and disposes of objects in a lidded bin.
 * Drops and taps on the oven both lead to TryPlayAnimation, which steps its state; arriving at
 * state 0 with food inside starts the cooking and a second wait that opens the oven again. The
 * cooked product arrives through OnChildAttached, which makes a plate and hands the dish to
 * PlaceEatable. The child and parent callbacks maintain what the other methods rely on: the oven's
 * `created`, the plate's `child` list and the bin's `isClosed`.
 */
#include "objects/kitchen.h"

#include <algorithm>

#include "core/framework/sound_manager.h"
#include "core/scene/id.h"
#include "core/scene/interactive_system.h"
#include "engine/animation/animator.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/render/particle_system.h"
#include "objects/eatables.h"

using engine::JsonNode;
using engine::Log;
using engine::Ref;
using engine::Routine;
using engine::SceneObject;
using engine::Seconds;
using engine::Vector2;
using engine::Vector3;
using engine::World;

namespace Core::Entities {

namespace {

const char* TrueFalse(bool b) { return b ? "True" : "False"; }

// The first component T on a direct child of `e`'s object that is not on its way out.
template <class T>
T* DirectChild(const IEntity& e)
{
    for (const auto& c : e.object()->children()) {
        // An object queued for destruction is still in the child list; counting it would make an
        // emptied oven or plate look occupied.
        if (c->isDestroyed() || c->isDestroyQueued())
            continue;
        if (T* t = c->GetComponent<T>())
            return t;
    }
    return nullptr;
}

// The local y (in `receiver`'s space) at which `o`'s bottom lies at the world height `bottom`.
float LocalYForBottom(const IEntity& receiver, const IObject& o, float bottom)
{
    Vector3 world = o.Position();
    // Shifts the pivot by the distance the bottom has to travel: pivot at 5, bottom at 4 and a
    // target of 2 put the pivot at 3, which is then made local.
    world.y += bottom - o.Bottom();
    return receiver.transform().InverseTransformPoint(world).y;
}

Routine ReopenAfter(IOOven& oven, float sec)
{
    co_await Seconds{sec};
    oven.TryPlayAnimation();
}

} // namespace

// ---------------------------------------------------------------- oven

void IOOven::Init()
{
    id = ID::OVEN;
    onReleaseFilter.Reset();
    if (engine::BoxCollider2D* main = MainCollider())
        main->SetEnabled(false);
    anim = animObject ? animObject->GetComponentInChildren<engine::Animator>(engine::Inactive::Include) : nullptr;
    // Only a box can be recorded; with another collider type the two closed values stay as they
    // were set in the fields.
    if (auto* box = dynamic_cast<engine::BoxCollider2D*>(TouchCollider())) {
        closeColliderOffset = box->offset();
        closeColliderSize = box->size();
    }
}

bool IOOven::OnHandleInteractee(IObject* interactee)
{
    // One load at a time: a plate or an advanced eatable already inside blocks the drop.
    if (!interactee || getPlate() || IsEatablePresent())
        return false;
    if (auto* food = dynamic_cast<IOEatableAdvanced*>(interactee); food && !food->Prepared()) {
        Take(*food);
        return true;
    }
    if (interactee->id == ID::SIMPLE_PLATE)
        if (auto* plate = dynamic_cast<IOPlateSimple*>(interactee)) {
            IOEatableAdvanced* first = plate->FirstEatable();
            // An empty plate or one whose first eatable is cooked is refused before anything
            // changes, so the plate survives.
            if (!first || first->Prepared())
                return false;
            eatable = first;
            // Moved to the oven before the plate is destroyed, or the food would be destroyed
            // along with it.
            first->SetParent(this);
            World::Current().Destroy(plate->object());
            first->MoveTo(holdPoint, std::nullopt, true);
            TryPlayAnimation();
            return true;
        }
    return false;
}

void IOOven::Take(IOEatableAdvanced& food)
{
    eatable = &food;
    // Parented before TryPlayAnimation, which looks for the food among the oven's direct children.
    food.SetParent(this);
    food.MoveTo(holdPoint, std::nullopt, true);
    TryPlayAnimation();
}

void IOOven::OnChildAttached(IEntity* child)
{
    if (!platePrefab || dynamic_cast<IOPlateSimple*>(child))
        return;
    auto* dish = dynamic_cast<IOEatableAdvanced*>(child);
    // Raw food put in by Take or from a plate ends here; only a prepared product goes on to be
    // served.
    if (!dish || !dish->Prepared())
        return;
    SceneObject* made = World::Current().Instantiate(*platePrefab, object());
    auto* plate = made->GetComponent<IOPlateSimple>();
    if (!plate) {
        Log::Warning("'" + object()->name() + "': its plate template '" + made->name() + "' holds no plate");
        World::Current().Destroy(made);
        return;
    }
    // Marks the plate as made by the oven, so OnDump destroys it instead of respawning it.
    plate->isSpawned = true;
    plate->SetParent(this);
    plate->SetLocalPosition(holdPoint);
    // The plate needs the oven's host for its pick sound and for rebuilding saved children.
    plate->SetISystem(iSystem.Get());
    // Moves the dish from the oven to the plate, so the oven then holds a plate and no loose
    // eatable.
    plate->PlaceEatable(dish);
}

void IOOven::OnChildRemoved(IEntity* child)
{
    if (dynamic_cast<IOEatableAdvanced*>(child))
        EnableTouchCollider(true);
    else if (dynamic_cast<IOPlateSimple*>(child))
        created = false;
}

bool IOOven::OnTap(Vector2 /*worldPoint*/, int /*pointerId*/)
{
    TryPlayAnimation();
    return true;
}

void IOOven::TryPlayAnimation()
{
    if (IOPlateSimple* plate = getPlate()) {
        IOEatableAdvanced* first = plate->FirstEatable();
        if (first && first->Prepared()) {
            // A served dish waits inside: the oven stays as it is until the plate is taken out,
            // except for the one step that opens it after cooking.
            if (!created)
                return;
            created = false;
        }
    }
    // Wraps round: three states run 0, 1, 2, 0. With no states the index stays put, which also
    // avoids a division by zero.
    if (!states.empty())
        currentState = (currentState + 1) % static_cast<int>(states.size());
    ShowState();
    // State 0 is the closed one; any other counts as open and needs nothing more than the open
    // look and colliders.
    if (currentState != 0) {
        SetAllActive(true);
        return;
    }
    SetTouchCollider(closeColliderOffset, closeColliderSize);
    if (engine::BoxCollider2D* main = MainCollider())
        main->SetEnabled(false);
    // Closed while empty, the oven stops here with its closed touch box and no cooking; the next
    // step opens it.
    IOEatableAdvanced* food = DirectChild<IOEatableAdvanced>(*this);
    if (!food)
        return;
    eatable = food;
    // Set before the waits start: when ReopenAfter calls this method, the cooked dish is already
    // on its plate, and without the flag the check at the top would leave the oven shut.
    created = true;
    EnableTouchCollider(false);
    // Shows `animObject` before its animator is told to play and asked for the clip's length.
    SetAllActive(false);
    // Stays 0 without an animator: cooking and reopening then both wait zero seconds, still in the
    // same order.
    float sec = 0;
    if (engine::Animator* a = anim.Get()) {
        a->Play(CookingState);
        sec = a->GetCurrentStateLength(0);
    }
    // Started before the wait that reopens the oven, so it resumes first in the frame both end.
    food->PrepareEatable(sec);
    StartCoroutine(ReopenAfter(*this, sec));
}

void IOOven::SetAllActive(bool status)
{
    SetTouchCollider(openColliderOffset, openColliderSize);
    // The collider is on only for the open look, so taps cannot step the state in the middle of
    // cooking.
    EnableTouchCollider(status);
    if (engine::BoxCollider2D* main = MainCollider())
        main->SetEnabled(status);
    if (stillObject)
        stillObject->SetActive(status);
    if (animObject)
        animObject->SetActive(!status);
}

void IOOven::SetTouchCollider(Vector2 offset, Vector2 size)
{
    if (auto* box = dynamic_cast<engine::BoxCollider2D*>(TouchCollider())) {
        box->SetOffset(offset);
        box->SetSize(size);
    }
}

void IOOven::EnableTouchCollider(bool on)
{
    if (engine::Collider2D* c = TouchCollider())
        c->SetEnabled(on);
}

IOPlateSimple* IOOven::getPlate() const { return DirectChild<IOPlateSimple>(*this); }

bool IOOven::IsEatablePresent() const { return DirectChild<IOEatableAdvanced>(*this) != nullptr; }

void IOOven::ShowState()
{
    for (size_t i = 0; i < states.size(); ++i)
        if (SceneObject* s = states[i].Get())
            s->SetActive(static_cast<int>(i) == currentState);
}

// ---------------------------------------------------------------- plate

void IOPlateSimple::Init()
{
    IOSimple::Init();
    // Set after the base set-up so that the plate's own kind stands.
    id = ID::SIMPLE_PLATE;
    onReleaseFilter.AddInteractors({ID::OVEN, ID::EATABLE});
    if (isPlateStack)
        onReleaseFilter.AddInteractors({ID::SIMPLE_PLATE});
    // The list is rebuilt from the actual children, so entries stored in the field do not linger.
    child.clear();
    for (const auto& c : object()->children())
        if (auto* e = c->GetComponent<IEntity>(); e && !c->isDestroyQueued())
            OnChildAttached(e);
}

bool IOPlateSimple::OnHandleInteractee(IObject* interactee)
{
    if (!interactee)
        return false;
    // Counts any IOEatable, a wider test than `child`, which lists advanced ones. Other objects on
    // the plate do not make it full.
    const bool present = DirectChild<IOEatable>(*this) != nullptr;
    Log::Info(std::string("IsEatablePresent ") + TrueFalse(present) + " interactee.id = " + std::to_string(interactee->id));
    if (interactee->Bottom() < Bottom())
        return false;
    Log::Info(interactee->object()->name() + "***");
    if (present && !multiples)
        return false;
    PlaceEatable(interactee);
    return true;
}

void IOPlateSimple::OnChildAttached(IEntity* c)
{
    IOEatableAdvanced* e = dynamic_cast<IOEatableAdvanced*>(c);
    // PlaceEatable and FromJSON call this directly besides parenting the object, so duplicates
    // must be dropped. Objects that are not advanced eatables cast to null and share a single
    // empty entry.
    if (std::none_of(child.begin(), child.end(), [e](const Ref<IOEatableAdvanced>& r) { return r.Get() == e; }))
        child.emplace_back(e);
}

void IOPlateSimple::OnChildRemoved(IEntity* c)
{
    IOEatableAdvanced* e = dynamic_cast<IOEatableAdvanced*>(c);
    // A failed cast gives null here too and so matches the empty entry.
    auto it = std::find_if(child.begin(), child.end(), [e](const Ref<IOEatableAdvanced>& r) { return r.Get() == e; });
    if (it != child.end())
        child.erase(it);
}

JsonNode IOPlateSimple::ToJSON(JsonNode node)
{
    Log::Info(object()->name() + " ToJSON()");
    JsonNode out = IOSimple::ToJSON(std::move(node));
    // The base may hand back something that is no object; a fresh node lets the name and children
    // be written anyway.
    if (!out.IsObject())
        out = JsonNode::Object();
    out.Set("name", object()->name());
    JsonNode children = JsonNode::Array();
    for (const auto& c : object()->children()) {
        // Eaten or cooked away this frame: no longer on the plate.
        if (c->isDestroyed() || c->isDestroyQueued())
            continue;
        if (auto* e = c->GetComponent<IEntity>())
            if (JsonNode item = e->ToJSON())
                children.Add(item);
    }
    out.Set("children", children);
    return out;
}

void IOPlateSimple::FromJSON(JsonNode node)
{
    IOSimple::FromJSON(node);
    if (node["children"].Count() == 0)
        return;
    InteractiveSystem* host = iSystem.Get();
    if (!host) {
        Log::Warning("'" + object()->name() + "' has no host; what lay on it is not rebuilt");
        return;
    }
    for (const JsonNode& item : node["children"].Children()) {
        IObject* o = host->GenerateIObject(item);
        if (!o)
            continue;
        // Parented and listed before its item is read, so the child restores itself already
        // standing on the plate.
        o->SetParent(this);
        OnChildAttached(o);
        o->FromJSON(item);
    }
}

void IOPlateSimple::PlayPickSound()
{
    if (iSystem && iSystem->Audio())
        iSystem->Audio()->PlayOneShot(pickSound, 1);
}

bool IOPlateSimple::OnDump()
{
    if (isSpawned)
        World::Current().Destroy(object());
    else
        StartCoroutine(Respawn());
    return true;
}

void IOPlateSimple::PlaceEatable(IObject* eatable)
{
    if (!eatable)
        return;
    // The world height of `baseLine`, where the object's bottom should come to rest.
    const float b = transform().TransformPoint(baseLine).y;
    eatable->SetParent(this);
    OnChildAttached(eatable);
    // Placed on `baseLine` first so that the bottom is measured there, under its new parent. With
    // the plate unscaled at height 2, `baseLine` y 0 and a bottom 0.3 under the pivot, the bottom
    // lies at 1.7 and y comes out as 0.3.
    eatable->SetLocalPosition(baseLine);
    const float y = LocalYForBottom(*this, *eatable, b);
    eatable->MoveTo({baseLine.x, y, baseLine.z - 0.01f}, std::nullopt, true);
}

IOEatableAdvanced* IOPlateSimple::FirstEatable() const { return child.empty() ? nullptr : child.front().Get(); }

// ---------------------------------------------------------------- dustbin

void IODustbin::Init()
{
    // The template's own id, before the simple object's set-up settles it on its default.
    const std::string ownSound = pickSound;
    IOSimple::Init();
    id = ID::DUSTBIN;
    onReleaseFilter.AddInteractors({ID::DUSTBIN_TOP});
    boomBoom = GetComponentInChildren<engine::ParticleSystem>(engine::Inactive::Include);
    // Without a host or its audio the sound stays as the base set-up left it.
    if (Core::Systems::SoundManager* audio = iSystem ? iSystem->Audio() : nullptr)
        pickSound = audio->GetAudioKey(ownSound, DefaultTrashSound);
}

bool IODustbin::OnHandleInteractee(IObject* interactee)
{
    // A closed bin refuses everything, a second lid included.
    if (isClosed || !interactee)
        return false;
    if (interactee->id == ID::DUSTBIN_TOP) {
        const float b = transform().TransformPoint(baseLine).y;
        interactee->SetParent(this);
        const float y = LocalYForBottom(*this, *interactee, b);
        interactee->MoveTo({baseLine.x, y, baseLine.z - 0.01f}, std::nullopt, true);
        // Set last, because the lid's SetParent opens the bin it is leaving, which may be this
        // same one.
        isClosed = true;
        return true;
    }
    // The puff and sound are played only for an object that reports having disposed of itself.
    if (interactee->OnDump()) {
        if (engine::ParticleSystem* puff = boomBoom.Get())
            puff->Play();
        if (!pickSound.empty() && iSystem && iSystem->Audio())
            iSystem->Audio()->PlayOneShot(pickSound, 1);
    }
    return true;
}

IObject* IODustbin::OnPointerDown(Vector2 /*worldPoint*/, int /*pointerId*/) { return nullptr; }

void IODustbinTop::Init()
{
    IOSimple::Init();
    id = ID::DUSTBIN_TOP;
    onReleaseFilter.AddInteractors({ID::DUSTBIN});
}

void IODustbinTop::SetParent(IEntity* newParent, engine::Transform* parentTransform)
{
    // The old parent must be read before the base call replaces it; a lid that was on no bin
    // changes nothing.
    if (IEntity* p = Parent(); p && p->id == ID::DUSTBIN)
        if (auto* bin = dynamic_cast<IODustbin*>(p))
            bin->isClosed = false;
    IOSimple::SetParent(newParent, parentTransform);
}

} // namespace Core::Entities
