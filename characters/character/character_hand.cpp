/*
 * Keeps one object attached to a character's fist and carries it through play, special animations
 * and saving. Objects enter through OnHandleInteractee, whether released on the hand, restored
 * from JSON or shown again, and the references are cleared through OnChildRemoved. The per-frame
 * update copies the fist's pose, then derives the arm layer's weight from whether `child` is set.
 * Hiding moves the object from `child` to `hiddenChild`, so the arm lowers while saving still
 * finds the object. Init must run before the first update, since it finds the fist to follow.
 */
#include "characters/character/character_hand.h"

#include <algorithm>

#include "characters/character/character_behaviour.h"
#include "characters/character/palette_links.h"
#include "characters/character/saved_child.h"
#include "core/framework/stub.h"
#include "core/scene/id.h"
#include "core/scene/interactive_system.h"
#include "core/scene/iobject.h"
#include "core/scene/rest_points.h"
#include "engine/animation/animator.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite_renderer.h"

using engine::JsonNode;
using engine::Quaternion;
using engine::Ref;
using engine::SceneObject;
using engine::Transform;
using engine::Vector3;

int CharacterHand::ArmLayer() const
{
    return isLeftHand ? CharacterBehaviour::LEFT_HAND_ANIM_LAYER : CharacterBehaviour::RIGHT_HAND_ANIM_LAYER;
}

void CharacterHand::Init()
{
    // isLeftHand must already be set here, because it picks the fist path.
    id = ID::CHARACTER_HAND;
    if (CharacterBehaviour* owner = Owner())
        followHand = owner->transform().Find(isLeftHand ? LEFT_FIST_PATH : RIGHT_FIST_PATH);
    // Computed once: a later change to rotationalOffset has no effect until Init runs again.
    rotationalOffsetQuaternion = Quaternion::Euler(0, 0, rotationalOffset);
}

void CharacterHand::ReInitialize(CharacterBehaviour* owner)
{
    CharacterPart::ReInitialize(owner);
    if (!owner)
        return;
    // IEUpdate writes the layer only when its cached weight has to change, so the cache must start
    // from the animator's real value.
    if (engine::Animator* animator = owner->animator.Get())
        layerWeight = animator->GetLayerWeight(ArmLayer());
    // The fist shows the hand's own glove only while the wearables put one on.
    if (Transform* glove = owner->transform().Find(isLeftHand ? LEFT_GLOVE_PATH : RIGHT_GLOVE_PATH))
        if (auto* renderer = glove->object()->GetComponent<engine::SpriteRenderer>())
            renderer->sprite = nullptr;
}

void CharacterHand::IEUpdate()
{
    CharacterPart::IEUpdate();
    // The offset is multiplied on the right, so it turns the hand about the fist's own z axis, not
    // the world's.
    if (Transform* fist = followHand.Get())
        transform().SetPositionAndRotation(fist->position(), fist->rotation() * rotationalOffsetQuaternion);
    CharacterBehaviour* owner = character.Get();
    engine::Animator* animator = owner ? owner->animator.Get() : nullptr;
    // The weight rises in steps, 0, 0.2, 0.4 and so on up to 1, but falls to 0 in a single frame
    // once `child` is empty, which includes a hidden object.
    if (child) {
        if (layerWeight < 1) {
            layerWeight = std::clamp(layerWeight + WEIGHT_STEP, 0.f, 1.f);
            if (animator)
                animator->SetLayerWeight(ArmLayer(), layerWeight);
        }
    } else if (layerWeight > 0) {
        layerWeight = 0;
        if (animator)
            animator->SetLayerWeight(ArmLayer(), layerWeight);
    }
}

bool CharacterHand::OnHandleInteractee(IObject* interactee)
{
    // Only a collider that exists and is disabled refuses; without an owner or a collider the
    // object can still be taken.
    CharacterBehaviour* owner = Owner();
    engine::Collider2D* sense = owner ? owner->InteracteeCollider() : nullptr;
    // NOTE: the object it holds is taken again: the host's release passes (a scene's load) offer
    // every object to what it lies on, and refused, the object would be stopped by the character
    // and slide out of the fist while still the hand's child.
    if (!interactee || (sense && !sense->enabled()) || (child && child.Get() != interactee))
        return false;

    // Parented first, because the position, rotation and scale set below are local to the hand.
    interactee->SetParent(this);
    Vector3 target = Vector3::Zero();
    Quaternion rotation = Quaternion::Identity();
    if (auto* rest = interactee->GetComponent<Core::RestPoint>()) {
        // A rest point of (0.5, -0.2) gives the target (-0.5, 0.2, 0); a rest rotation of 30
        // degrees becomes -30 in the left hand and stays 30 in the right.
        target = {-rest->restPoint.x, -rest->restPoint.y, 0};
        rotation = Quaternion::Euler(0, 0, isLeftHand ? -rest->rotationInDegrees : rest->rotationInDegrees);
    }
    if (callingFromJSON)
        interactee->SetLocalPosition(target);
    else
        interactee->MoveTo(target, std::nullopt, true);
    interactee->SetLocalRotation(rotation);
    child = interactee;
    interactee->SetLocalScale({1, 1, 1});
    Stub::LogEvent("Placed_On_Character",
                   {"Name", object()->name(), "Entity", isLeftHand ? "L_Hand" : "R_Hand", "Object", interactee->object()->name()});
    return true;
}

void CharacterHand::OnChildRemoved(IEntity* removed)
{
    // Removing anything but the held object leaves the hand's state alone, and a second call for
    // the same object finds `child` empty and does nothing.
    CharacterPart::OnChildRemoved(removed);
    IObject* held = child.Get();
    if (!held || held != removed)
        return;
    held->SetLocalScale({1, 1, 1});
    child = nullptr;
    held->SetLocalRotation(Quaternion::Identity());
}

void CharacterHand::SetActiveChild(bool status)
{
    if (engine::BoxCollider2D* main = MainCollider())
        main->SetEnabled(status);
    if (status) {
        Ref<IObject> hidden = hiddenChild;
        if (!hidden)
            return;
        StartCoroutine(PlayPoofEffect());
        hidden->object()->SetActive(true);
        // Cleared before the object is taken again, so that `child` and `hiddenChild` are never
        // both set.
        hiddenChild = nullptr;
        OnHandleInteractee(hidden.Get());
    } else if (Ref<IObject> held = child; held && isActiveAndEnabled()) {
        StartCoroutine(PlayPoofEffect());
        hiddenChild = held;
        held->object()->SetActive(false);
        // Called directly because deactivating does not unparent the object; it empties `child`
        // and resets scale and rotation. The local `held` keeps the reference meanwhile.
        OnChildRemoved(held.Get());
    }
}

engine::Routine CharacterHand::PlayPoofEffect()
{
    IPoofEffectSource* source = IPoofEffectSource::Current();
    const SceneObject* poof = source ? source->PoofEffect() : nullptr;
    if (!poof)
        co_return;
    Ref<SceneObject> made = engine::World::Current().Instantiate(*poof, transform().position(), Quaternion::Identity());
    if (made)
        if (auto* particles = made->GetComponent<engine::ParticleSystem>())
            particles->Play();
    // The puff may be destroyed elsewhere during the wait, so `made` is tested again before it is
    // destroyed here.
    co_await engine::Seconds{POOF_SECONDS};
    if (made)
        engine::World::Current().Destroy(made.Get());
}

JsonNode CharacterHand::ToJSON(JsonNode node)
{
    // Falling back to the hidden object keeps it in a save made during a special animation.
    IObject* held = child ? child.Get() : hiddenChild.Get();
    // NOTE: a baby in the hand is the palette's; written here it would come back from its template
    // beside the palette's own baby at every visit.
    if (held && IPaletteObjectMarker::Is(held))
        return node;
    return WriteSavedChild(node, held);
}

void CharacterHand::FromJSON(JsonNode node)
{
    // A hand that cannot take it (it holds one already) lets it fall into the scene.
    RestoreSavedChild(*this, node, callingFromJSON, "not held",
                      [this](IObject& made) { return OnHandleInteractee(&made); });
}

bool CharacterHand::OnNearbyInteractee(IObject*) { return false; }
