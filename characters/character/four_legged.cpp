#include "characters/character/four_legged.h"

#include "characters/character/eating.h"
#include "characters/character/saved_child.h"
#include "core/framework/sound_manager.h"
#include "core/framework/stub.h"
#include "core/scene/character_links.h"
#include "core/scene/id.h"
#include "core/scene/ie_main_ground.h"
#include "core/scene/interactive_system.h"
#include "engine/core/time.h"

using engine::JsonNode;
using engine::Quaternion;
using engine::Ref;
using engine::Vector3;

namespace {
constexpr int ANIMAL_FILTER[] = {ID::CHARACTER_PALETTE, ID::WALL, ID::GROUND, ID::BOUNDARIES, ID::COUNTER_SURFACE};
// Written exactly so, blanks and all: the line is read back as it stands.
constexpr const char* SEATED_LOG = "Placed_On_Four_Legged   Name  ";
constexpr const char* SEATED_LOG_ENTITY = "Entity   ";
} // namespace

// ---------------------------------------------------------------- parts

void FourLeggedPart::ReInitialize(FourLeggedBehaviour* animal)
{
    fourLegged = animal;
    if (animal)
        SetISystem(animal->GetISystem());
}

engine::Animator* FourLeggedPart::AnimalAnimator() const
{
    FourLeggedBehaviour* animal = fourLegged.Get();
    return animal ? animal->animator.Get() : nullptr;
}

// ---------------------------------------------------------------- animal

void FourLeggedBehaviour::Init()
{
    id = ID::FOUR_LEGGED;
    onReleaseFilter.Reset();
    onReleaseFilter.AddInteractors(ANIMAL_FILTER);
    std::erase_if(parts, [](const Ref<FourLeggedPart>& p) { return !p; });
    if (parts.empty())
        for (FourLeggedPart* p : GetComponentsInChildren<FourLeggedPart>())
            parts.emplace_back(p);
    partsData = {};
}

void FourLeggedBehaviour::OnRegistered()
{
    PaletteObject::OnRegistered();
    // Copied: binding a part registers it with the host, which may reach back into the list.
    std::vector<Ref<FourLeggedPart>> bound = parts;
    for (auto& part : bound)
        if (part)
            part->ReInitialize(this);
}

bool FourLeggedBehaviour::OnObstructInteractee(IObject* interactee)
{
    if (inPalette || !interactee || interactee->id == ID::CHARACTER)
        return false;
    const float feet = Bottom();
    if (interactee->Bottom() < feet)
        return false;
    const float bottom = feet - FEET_DROP;
    IEMainGround* ground = iSystem ? iSystem->mainGround.Get() : nullptr;
    const float z = ground ? ground->GetZOrder(bottom) : interactee->Position().z;
    interactee->DropTo(bottom, z);
    return true;
}

void FourLeggedBehaviour::SetParent(IEntity* newParent, engine::Transform* parentTransform)
{
    if (!newParent && !iSystem) {
        const engine::Transform& from = parentTransform ? *parentTransform : transform();
        if (auto* host = from.object()->GetComponentInParent<InteractiveSystem>()) {
            SetISystem(host);
            // The seats and who rides them came with the animal: they join its host too.
            for (auto& part : parts) {
                auto* seat = dynamic_cast<FourLeggedBackSeat*>(part.Get());
                if (!seat)
                    continue;
                std::vector<Ref<IEntity>> below;
                for (IEntity* e : seat->GetComponentsInChildren<IEntity>())
                    below.emplace_back(e);
                for (auto& e : below)
                    if (e)
                        e->SetISystem(host);
            }
        }
    }
    PaletteObject::SetParent(newParent, parentTransform);
}

void FourLeggedBehaviour::IUpdate()
{
    PaletteObject::IUpdate();
    for (auto& part : parts)
        if (FourLeggedPart* p = part.Get())
            p->IEUpdate();
}

IObject* FourLeggedBehaviour::OnPointerDown(engine::Vector2 worldPoint, int pointerId)
{
    dragged = false;
    // A second press while the first one's timer still runs (it survives the release) must not
    // leave that one running: both would count into `time`, and a drag stops only the timer it knows.
    StopCoroutine(timer);
    timer = StartCoroutine(Timer());
    return PaletteObject::OnPointerDown(worldPoint, pointerId);
}

IObject* FourLeggedBehaviour::OnPointerDrag(engine::Vector2 worldPoint, int pointerId)
{
    dragged = true;
    StopCoroutine(timer);
    timer = {};
    return PaletteObject::OnPointerDrag(worldPoint, pointerId);
}

engine::Routine FourLeggedBehaviour::Timer()
{
    time = engine::Time::deltaTime();
    while (!dragged) {
        if (time > HOLD_SECONDS) {
            OnHold();
            co_return;
        }
        time += engine::Time::deltaTime();
        co_await engine::NextFrame{};
    }
}

void FourLeggedBehaviour::OnHold()
{
    if (animator)
        animator->Play(HOLD_STATE);
}

bool FourLeggedBehaviour::OnHandleInteractor(IEntity* entity)
{
    if (!entity)
        return false;
    // Read first: the receiver may let go of itself while it takes the animal.
    const int kind = entity->id;
    if (!PaletteObject::OnHandleInteractor(entity))
        return false;
    // NOTE: a seat is not in the animal's filter, so only a seat it hovers could take it.
    if (kind == ID::CHAIR && animator)
        animator->Play(IDLE_STATE);
    return true;
}

void FourLeggedBehaviour::PlayGroundHitSound()
{
    if (Core::Systems::SoundManager* audio = iSystem ? iSystem->Audio() : nullptr)
        audio->PlayOneShot(DropSound, 1);
}

void FourLeggedBehaviour::PlayPickSound()
{
    if (Core::Systems::SoundManager* audio = iSystem ? iSystem->Audio() : nullptr)
        audio->PlayOneShot(PickSound, 1);
}

JsonNode FourLeggedBehaviour::ToJSON(bool) { return JsonNode::Object(); }

void FourLeggedBehaviour::FromJSON(JsonNode, bool) {}

// ---------------------------------------------------------------- back seat

void FourLeggedBackSeat::Init() { id = ID::FOUR_LEGGED_BACKSEAT; }

bool FourLeggedBackSeat::OnHandleInteractee(IObject* interactee)
{
    // NOTE: its own rider is taken again: the host's release passes (a scene's load) offer every
    // object to what it lies on, and refused, the rider would fall off the saddle.
    if (!interactee || interactee->id != ID::CHARACTER || (child && child.Get() != interactee))
        return false;
    Ref<IObject> rider = interactee;
    rider->SetParent(this);
    if (callingFromJSON)
        rider->SetLocalPosition(Vector3::Zero());
    else
        rider->MoveTo(Vector3::Zero(), std::nullopt, true);
    rider->SetLocalRotation(Quaternion::Identity());
    child = rider;
    rider->SetLocalScale({1, 1, 1});
    Stub::Log(SEATED_LOG + object()->name() + SEATED_LOG_ENTITY + rider->object()->name());
    if (engine::Animator* animator = AnimalAnimator(); animator && !AnimStateAfterSitting.empty())
        animator->Play(AnimStateAfterSitting);
    return true;
}

bool FourLeggedBackSeat::OnObstructInteractee(IObject*) { return false; }

void FourLeggedBackSeat::OnChildRemoved(IEntity* removed)
{
    FourLeggedPart::OnChildRemoved(removed);
    IObject* rider = child.Get();
    if (!rider || rider != removed)
        return;
    rider->SetLocalScale({1, 1, 1});
    child = nullptr;
    rider->SetLocalRotation(Quaternion::Identity());
}

JsonNode FourLeggedBackSeat::ToJSON(JsonNode node) { return WriteSavedChild(node, child.Get()); }

void FourLeggedBackSeat::FromJSON(JsonNode node)
{
    RestoreSavedChild(*this, node, callingFromJSON, "not seated",
                      [this](IObject& rider) { return rider.OnHandleInteractor(this); });
}

// ---------------------------------------------------------------- mouth

void FourLeggedMouth::Init()
{
    id = ID::FOUR_LEGGED_MOUTH;
    PrepareMouth(*this, eatingClip, eatingAnimation.Get(), DefaultEatingSound);
}

bool FourLeggedMouth::OnHandleInteractee(IObject* interactee)
{
    if (!interactee || !Core::Entities::IEatableLink::Is(interactee))
        return false;
    if (eatingAnimation) {
        // A second bite restarts the second: the object must not hide half-way through it.
        StopCoroutine(eating);
        eating = StartCoroutine(ShowEating());
    }
    Swallow(*this, eatingClip, interactee);
    if (engine::Animator* animator = AnimalAnimator(); animator && !AnimStateOnEating.empty())
        animator->Play(AnimStateOnEating);
    return true;
}

engine::Routine FourLeggedMouth::ShowEating()
{
    if (eatingAnimation)
        eatingAnimation->SetActive(true);
    co_await engine::Seconds{EATING_SECONDS};
    if (eatingAnimation)
        eatingAnimation->SetActive(false);
}

// ---------------------------------------------------------------- pet

void PetBehaviour::Init()
{
    PaletteObject::Init();
    id = ID::PET;
    onReleaseFilter.AddInteractors({ID::CHARACTER_HAND});
}
