#include "characters/character/character_state.h"

#include <vector>

#include "characters/character/character_behaviour.h"
#include "characters/character/character_hand.h"
#include "core/framework/extensions.h"
#include "core/framework/stub.h"
#include "core/scene/character_links.h"
#include "core/scene/interactive_system.h"
#include "engine/animation/animator.h"
#include "engine/core/time.h"

using engine::JsonNode;
using Library::Extensions::Collider2DExtension;

namespace {
constexpr const char* ANIM_LOG = "anim = ";

std::string StaticGuidOf(IEntity* entity) { return entity ? entity->GetPrefabGuidForStaticObject() : std::string(); }

bool RightOriented(IEntity* bed)
{
    auto* link = dynamic_cast<const Core::Entities::IBedLink*>(bed);
    return link && link->RightOriented();
}
} // namespace

bool CharacterState::Is(const char* stateName) const { return object()->name() == stateName; }

void CharacterState::ShowHandsObjects(bool show)
{
    if (!character)
        return;
    // Copied: showing an object again registers it with the host, which may reach the parts.
    std::vector<engine::Ref<CharacterPart>> parts = character->parts;
    for (auto& part : parts)
        if (auto* hand = dynamic_cast<CharacterHand*>(part.Get()))
            hand->SetActiveChild(show);
}

void CharacterState::SetAnimation(const std::string& name)
{
    if (name.empty())
        return;
    const bool special = name != IDLE && name != IDLE_2;
    if (special != IsDoingSpecialAnimation)
        ShowHandsObjects(!special);
    IsDoingSpecialAnimation = special;
    specialAnimationName = special ? name : std::string();
    Stub::Log(ANIM_LOG + name);
    if (engine::Animator* animator = character ? character->animator.Get() : nullptr)
        animator->Play(name);
}

void CharacterState::OnInit(IObject* owner, bool)
{
    character = dynamic_cast<CharacterBehaviour*>(owner);
}

void CharacterState::OnEnter(IState*, bool)
{
    if (!character)
        return;
    if (engine::Collider2D* touch = character->TouchCollider(); touch && touchCollider)
        Collider2DExtension::CopyFrom(*touch, *touchCollider);
    engine::Animator* animator = character->animator.Get();
    if (!animator)
        return;
    if (Is(STAND))
        animator->SetTrigger(engine::Random::Range(0, 2) == 0 ? "idle" : "idle2");
    else if (Is(SIT))
        animator->SetTrigger("sit");
    else if (Is(SLEEP))
        animator->SetTrigger(RightOriented(character->currentBed()) ? "sleep-right" : "sleep-left");
}

void CharacterState::OnExit(IState*, bool)
{
    // Out of bed the mouth takes food again.
    if (Is(SLEEP) && character)
        character->SetCurrentBed(nullptr);
}

void CharacterState::OnReset()
{
    if (IsDoingSpecialAnimation)
        ShowHandsObjects(true);
    IsDoingSpecialAnimation = false;
    specialAnimationName.clear();
    Stub::Log(std::string(ANIM_LOG) + IDLE);
    if (engine::Animator* animator = character ? character->animator.Get() : nullptr)
        animator->Play(IDLE);
}

JsonNode CharacterState::ToJSON()
{
    JsonNode node = IState::ToJSON();
    if (Is(STAND)) {
        if (!specialAnimationName.empty())
            node.Set("animation", specialAnimationName);
    } else if (Is(SIT)) {
        // NOTE: "Sit" without a seat above it (a seat destroyed under it) writes no guid, which reads
        // back as standing where "pos" puts it.
        node.Set("chair", StaticGuidOf(character ? character->Parent() : nullptr));
    } else if (Is(SLEEP)) {
        IEntity* bed = character ? character->currentBed() : nullptr;
        node.Set("bed", StaticGuidOf(bed));
        node.Set("orientation", RightOriented(bed) ? "sleep-right" : "sleep-left");
    }
    return node;
}

void CharacterState::FromJSON(JsonNode node)
{
    if (!node || !character)
        return;
    const std::string name = node["name"].AsString();
    std::string guid;
    if (name == STAND)
        SetAnimation(node["animation"].AsString());
    else if (name == SIT)
        guid = node["chair"].AsString();
    else if (name == SLEEP)
        guid = node["bed"].AsString();
    if (guid.empty())
        return;
    engine::Ref<CharacterBehaviour> self = character;
    // A wrapper answers to its own guid as well as the seat or bed inside it, and refuses the
    // character: every match is asked in turn until one takes it. The matches are taken first, as
    // the pick-up and each offer query the physics again.
    std::vector<engine::Ref<IEntity>> matches;
    for (IEntity* candidate : character->GetCastedInteractors())
        if (candidate->GetPrefabGuidForStaticObject() == guid)
            matches.emplace_back(candidate);
    if (matches.empty())
        return;
    self->OnSelected();
    // NOTE: the pick-up may have changed this state (it returns the character to "Stand"); the
    // seat or bed is asked through what survives.
    for (const engine::Ref<IEntity>& found : matches) {
        if (!self)
            return;
        if (found && self->OnHandleInteractor(found.Get()))
            return;
    }
}

// ---------------------------------------------------------------- sleep

void CharacterStateSleep::OnInit(IObject* owner, bool isPlaying)
{
    CharacterState::OnInit(owner, isPlaying);
    auto* box = GetComponent<engine::BoxCollider2D>();
    if (!box) {
        // Only its shape is used (copied onto the character's touch collider); it touches nothing.
        box = object()->AddComponent<engine::BoxCollider2D>();
        box->SetEnabled(false);
    }
    box->SetSize(SLEEP_SIZE);
    box->SetOffset(SLEEP_OFFSET);
    touchCollider = box;
}

void CharacterStateSleep::OnEnter(IState* previous, bool isPlaying) { CharacterState::OnEnter(previous, isPlaying); }

void CharacterStateSleep::OnExit(IState* next, bool isPlaying) { CharacterState::OnExit(next, isPlaying); }
