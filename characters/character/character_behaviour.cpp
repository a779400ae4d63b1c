/*
 * Runs a character that can be picked up, seated, put to bed, dressed, faded and saved. Init binds
 * the animator, parts, states and look, and OnRegistered stands the character up and binds the
 * parts again. A drop goes through OnHandleInteractor, which picks the state from the receiver's
 * kind, while things dropped on the character go to the wear handler for theirs. FromJSON only
 * stores the saved parts in partsData, where they wait for Init, so it has to run before Init for
 * the hands to get their things back.
 */
#include "characters/character/character_behaviour.h"

#include <algorithm>
#include <cmath>

#include "characters/character/character_hand.h"
#include "characters/character/character_part.h"
#include "characters/character/character_state.h"
#include "core/framework/custom_asset_manager.h"
#include "core/framework/sound_manager.h"
#include "core/scene/id.h"
#include "core/scene/ie_main_ground.h"
#include "core/scene/interactive_system.h"
#include "engine/animation/animator.h"
#include "engine/core/time.h"
#include "engine/render/sprite_renderer.h"
#include "engine/services/uuid.h"

using Core::StateManagement::IState;
using engine::Animator;
using engine::Inactive;
using engine::JsonNode;
using engine::Ref;

namespace {
// Ten kinds are common to both lists. The adult alone adds the back seat and the spawner, the baby
// alone adds a character's hand.
constexpr int ADULT_FILTER[] = {ID::CHARACTER_PALETTE, ID::WALL, ID::GROUND, ID::CHAIR, ID::BED, ID::TRAMPOLINE,
                                ID::SLIDE, ID::BOUNDARIES, ID::CHARACTER_SCAN_MACHINE, ID::COUNTER_SURFACE,
                                ID::FOUR_LEGGED_BACKSEAT, ID::CHARACTER_SPAWNER};
constexpr int BABY_FILTER[] = {ID::CHARACTER_PALETTE, ID::WALL, ID::GROUND, ID::CHAIR, ID::BED, ID::TRAMPOLINE,
                               ID::SLIDE, ID::BOUNDARIES, ID::CHARACTER_SCAN_MACHINE, ID::COUNTER_SURFACE,
                               ID::CHARACTER_HAND};
constexpr const char* OFFSET = "offset";
constexpr const char* RIG = "Rig";
// The eye renderers stay seen through a fade: the face would otherwise vanish with the body.
constexpr const char* EYEBALL = "eyeball_anim";
constexpr const char* EYELID = "eyelid_anim";
constexpr float FADE_WAIT = 0.5f;
constexpr float FADE_STEP = 0.1f;

// Keeps the fade loops on exact tenths. Ten plain additions of 0.1f give about 1.0000001, which
// fails "a <= 1", and a character fading in would stop at an alpha of 0.9.
float Hundredths(float a) { return std::round(a * 100) / 100; }

} // namespace

// ---------------------------------------------------------------- states

CharacterState* CharacterBehaviour::CurrentState() const
{
    // Null without a manager, before a state is set, and when the current state is not a
    // CharacterState, so callers test the result.
    return stateManager ? dynamic_cast<CharacterState*>(stateManager->CurrentState()) : nullptr;
}

void CharacterBehaviour::SetState(const std::string& name)
{
    // A request made before the manager is ready is dropped, not kept for later.
    if (stateManager && stateManager->Ready())
        stateManager->SetState(name);
}

void CharacterBehaviour::SetUpStates()
{
    // A manager that is already set counts as initialised: the baby's Init sets up its own before
    // it calls this.
    if (!stateManager) {
        stateManager = GetComponent<Core::StateManagement::StateManager>();
        if (stateManager)
            stateManager->Init();
    }
    SetState(CharacterState::STAND);
    if (animator)
        animator->SetFloat(OFFSET, engine::Random::Range(0.f, 1.f));
}

void CharacterBehaviour::OnCharacterResume()
{
    if (stateManager)
        stateManager->ForgetCurrentState();
    // NOTE: the forgotten state gets no exit, and leaving "Sleep" is what lets go of the bed: a
    // character that came back asleep would otherwise refuse food while it stands.
    bed = nullptr;
    SetState(CharacterState::STAND);
    if (animator)
        animator->SetFloat(OFFSET, engine::Random::Range(0.f, 1.f));
}

std::vector<std::string> CharacterBehaviour::GetStates() { return {STATES.begin(), STATES.end()}; }

IState* CharacterBehaviour::AddStateComponent(engine::SceneObject& stateObject)
{
    // Only sleep has a class of its own. The other states share CharacterState and are told apart
    // by the name of their object, which is what OnSelected compares.
    if (stateObject.name() == CharacterState::SLEEP)
        return stateObject.AddComponent<CharacterStateSleep>();
    return stateObject.AddComponent<CharacterState>();
}

// ---------------------------------------------------------------- set-up

void CharacterBehaviour::Init()
{
    // 1.
    animator = GetComponentInChildren<Animator>(Inactive::Include);
    id = ID::CHARACTER;
    // 2.
    if (!sortingGroup)
        sortingGroup = GetComponent<engine::SortingGroup>();
    // 3. A template may name its parts; one that names none (or only parts gone) has them looked up.
    std::erase_if(parts, [](const Ref<CharacterPart>& p) { return !p; });
    if (parts.empty())
        for (CharacterPart* p : GetComponentsInChildren<CharacterPart>())
            parts.emplace_back(p);
    // 4.
    onReleaseFilter.Reset();
    onReleaseFilter.AddInteractors(ADULT_FILTER);
    // 5. and 6.
    SetUpStates();
    // 7.
    if (wearablesData.Exists())
        wearablesData.UpdateHandlers(*this);
    skinData.Init(*this);
    // 8. Copied: a hand re-creating what it held registers that object, which may reach the parts.
    std::vector<Ref<CharacterPart>> bound = parts;
    // With no saved parts FromJSON is not called at all, so nothing is read over what ReInitialize
    // left.
    const bool restore = partsData.Count() > 0;
    for (auto& part : bound) {
        if (!part)
            continue;
        // Bound first, so the part knows its character when it reads its data. The part is tested
        // again afterwards because binding may have destroyed it.
        part->ReInitialize(this);
        if (restore && part)
            part->FromJSON(partsData[part->object()->name()]);
    }
    // 9.
    partsData = {};
}

void CharacterBehaviour::OnRegistered()
{
    // The parts are bound again here but nothing is restored, since Init has used up the saved
    // data. The list is copied for the same reason as in Init.
    PaletteObject::OnRegistered();
    OnCharacterResume();
    std::vector<Ref<CharacterPart>> bound = parts;
    for (auto& part : bound)
        if (part)
            part->ReInitialize(this);
}

void CharacterBehaviour::SetParent(IEntity* newParent, engine::Transform* parentTransform)
{
    // Only a character that has no host and is being set free of any entity looks for one: from
    // parentTransform upwards, or from itself when none is given.
    if (!newParent && !iSystem) {
        const engine::Transform& from = parentTransform ? *parentTransform : transform();
        if (auto* host = from.object()->GetComponentInParent<InteractiveSystem>()) {
            SetISystem(host);
            // The hands and what they hold come along: they were made with the character.
            for (auto& part : parts)
                if (auto* hand = dynamic_cast<CharacterHand*>(part.Get())) {
                    // Gathered before any of them is told its host, so the loop does not depend on
                    // what SetISystem does to the objects below the hand.
                    std::vector<Ref<IEntity>> below;
                    for (IEntity* e : hand->GetComponentsInChildren<IEntity>())
                        below.emplace_back(e);
                    for (auto& e : below)
                        if (e)
                            e->SetISystem(host);
                }
        }
    }
    // Comes last so that the base class already finds the host in place.
    PaletteObject::SetParent(newParent, parentTransform);
}

// ---------------------------------------------------------------- receiving

IWearHandler* CharacterBehaviour::WearHandlerFor(int kind) const
{
    // Both head kinds lead to the same handler, so a special hat and a plain one compete for one
    // place. The pointer stays owned by wearablesData and may be null for a known kind too.
    switch (kind) {
    case ID::HEAD_WEAR:
    case ID::HEAD_WEAR_SPECIAL:
        return wearablesData.headWearHandler.get();
    case ID::EYE_WEAR:
        return wearablesData.eyeWearHandler.get();
    case ID::BODY_WEAR:
        return wearablesData.bodyWearHandler.get();
    default:
        return nullptr;
    }
}

bool CharacterBehaviour::OnHandleInteractee(IObject* interactee)
{
    if (inPalette || !interactee)
        return false;
    // No handler for the kind (or none at all while the look is empty): refused.
    IWearHandler* handler = WearHandlerFor(interactee->id);
    // The handler's own answer decides whether the object counts as taken.
    return handler && handler->Apply(interactee);
}

bool CharacterBehaviour::OnObstructInteractee(IObject* interactee)
{
    if (inPalette || !interactee || interactee->id == ID::CHARACTER)
        return false;
    // Something that hangs lower than the character's feet is left where it is. With the feet at
    // 2.0, an object whose bottom is at 1.5 is refused and one at 3.0 is dropped to the feet.
    if (interactee->Bottom() < Bottom())
        return false;
    DropAtFeet(interactee);
    return true;
}

void CharacterBehaviour::DropAtFeet(IObject* interactee)
{
    if (!interactee)
        return;
    // The depth is asked for the landing height, not for the character's own, so the object sorts
    // by where it comes to lie. Without a ground it keeps the depth it had.
    float bottom = Bottom() - FEET_DROP;
    IEMainGround* ground = iSystem ? iSystem->mainGround.Get() : nullptr;
    float z = ground ? ground->GetZOrder(bottom) : interactee->Position().z;
    interactee->DropTo(bottom, z);
}

void CharacterBehaviour::OnChildRemoved(IEntity* child)
{
    PaletteObject::OnChildRemoved(child);
    auto* wear = dynamic_cast<IObject*>(child);
    if (!wear)
        return;
    // Tells the handler that its piece was taken away by something other than itself. Only head
    // and eye wear are reported here; the removal of body wear is not.
    if (wear->id == ID::HEAD_WEAR || wear->id == ID::HEAD_WEAR_SPECIAL) {
        if (auto& head = wearablesData.headWearHandler)
            head->OnRemoveExternally(wear);
    } else if (wear->id == ID::EYE_WEAR) {
        if (auto& eye = wearablesData.eyeWearHandler)
            eye->OnRemoveExternally(wear);
    }
}

bool CharacterBehaviour::OnHandleInteractor(IEntity* entity)
{
    if (!entity)
        return false;
    // Read first: the receiver may let go of itself while it takes the character.
    const int kind = entity->id;
    Ref<IEntity> taker = entity;
    // The base class decides whether the drop is taken; a refusal leaves the state as it was.
    if (!PaletteObject::OnHandleInteractor(entity))
        return false;
    // Kinds not listed are accepted without a change of state. A slide seats the character as a
    // chair does, but without the reset and the idle clip that come before sitting.
    switch (kind) {
    case ID::CHAIR:
    case ID::FOUR_LEGGED_BACKSEAT:
        if (CharacterState* state = CurrentState())
            state->OnReset();
        if (animator)
            animator->Play(CharacterState::IDLE);
        SetState(CharacterState::SIT);
        break;
    case ID::SLIDE:
        SetState(CharacterState::SIT);
        break;
    case ID::BED:
        // Set before the state changes, so that whatever runs on entering sleep already finds the
        // bed. The reference is empty if the bed went away while it took the character.
        bed = taker;
        SetState(CharacterState::SLEEP);
        break;
    case ID::TRAMPOLINE:
        SetState(CharacterState::TRAMPOLINE);
        break;
    default:
        break;
    }
    return true;
}

void CharacterBehaviour::SimulateInteractionWith(IEntity* entity)
{
    // Does a pick-up and a drop without a pointer. OnSelected stands the character up first, so
    // one that was asleep leaves its old bed before it meets the new receiver, which is tested
    // again in case it went away meanwhile.
    Ref<IEntity> target = entity;
    OnSelected();
    if (target)
        OnHandleInteractor(target.Get());
}

// ---------------------------------------------------------------- pointer and frame

void CharacterBehaviour::IUpdate()
{
    PaletteObject::IUpdate();
    for (auto& part : parts)
        if (CharacterPart* p = part.Get())
            p->IEUpdate();
}

void CharacterBehaviour::OnSelected()
{
    PaletteObject::OnSelected();
    CharacterState* state = CurrentState();
    // A character that already stands is not sent to the same state again.
    if (!state || state->object()->name() != CharacterState::STAND)
        SetState(CharacterState::STAND);
}

bool CharacterBehaviour::OnTap(engine::Vector2, int)
{
    // The tap counts as handled even when there is no state to pass it to.
    if (CharacterState* state = CurrentState())
        state->OnTap();
    return true;
}

void CharacterBehaviour::PlaySound(const std::string& soundId)
{
    // Silent without a host, without its sound manager or when the id has no clip; none of these
    // is an error.
    Core::Systems::SoundManager* audio = iSystem ? iSystem->Audio() : nullptr;
    if (!audio)
        return;
    if (auto clip = audio->GetAudioClip(soundId))
        audio->PlayOneShot(clip, 1);
}

void CharacterBehaviour::PlayGroundHitSound() { PlaySound(DropSound); }

void CharacterBehaviour::PlayPickSound() { PlaySound(PickSound); }

// ---------------------------------------------------------------- files

JsonNode CharacterBehaviour::ToJSON(JsonNode node)
{
    // Entries are added to the node that was passed in; a new object is made only when there is
    // none.
    if (!node)
        node = JsonNode::Object();
    node.Set("name", Category + "/" + object()->name());
    node.Set("path", path);
    node.Set("guid", prefabGuid);
    node.Set("pos", JsonNode::FromVector(transform().position()));
    node.Set("rot", JsonNode::FromQuaternion(transform().rotation()));
    JsonNode written = JsonNode::Object();
    for (auto& part : parts)
        if (CharacterPart* p = part.Get()) {
            // The key is the name of the part's object, the same one Init looks up, so part names
            // must be unique within a character. A part with nothing to save is left out. If all
            // are, "parts" is an empty object, its count is 0 and Init restores nothing.
            JsonNode entry = p->ToJSON();
            if (entry.Count() > 0)
                written.Set(p->object()->name(), entry);
        }
    node.Set("parts", written);
    if (wearablesData.Exists())
        node.Set("wearables", wearablesData.ToJSON(*this));
    return node;
}

void CharacterBehaviour::FromJSON(JsonNode node)
{
    if (!node)
        return;
    // Kept for Init, while the wearables below are applied at once. The path, position and
    // rotation that ToJSON writes are not read here.
    if (JsonNode saved = node["parts"]; saved.IsObject())
        partsData = saved;
    if (wearablesData.Exists())
        wearablesData.FromJSON(node["wearables"], *this);
}

void CharacterBehaviour::PlaceInsideScene(JsonNode node)
{
    PaletteObject::PlaceInsideScene(node);
    // Read after the base class has placed the character, because placing may change the state,
    // and the values go to whichever state is current by then.
    if (CharacterState* state = CurrentState())
        state->FromJSON(node["CharacterState"]);
}

JsonNode CharacterBehaviour::GetSceneStateData(ISystemTabLink* tab)
{
    JsonNode node = PaletteObject::GetSceneStateData(tab);
    if (CharacterState* state = CurrentState())
        node.Set("CharacterState", state->ToJSON());
    return node;
}

ICustomizable::CustomizableData CharacterBehaviour::GetCustomizableData()
{
    // Made once and then kept, so every later save of this character goes under the same guid.
    if (customizedGuid.empty())
        customizedGuid = CUSTOMIZED_FOLDER + engine::Uuid::NewV4();
    // The outfit first: saving it gives it the customised guid that "wearables" then names.
    if (auto& body = wearablesData.bodyWearHandler; body && CustomAssetManager::instance)
        if (auto* outfit = dynamic_cast<ICustomizable*>(body->Current()))
            CustomAssetManager::instance->SaveCustomizable(outfit);
    JsonNode wear = wearablesData.Exists() ? wearablesData.ToJSON(*this) : JsonNode::Object();
    JsonNode skin = skinData.ToJSON();
    // Built anew each time, so nothing of an earlier look stays in the saved data.
    customizedData = JsonNode::Object();
    customizedData.Set("wearables", wear);
    customizedData.Set("skin", skin);
    return {prefabGuid, customizedGuid, customizedData};
}

void CharacterBehaviour::SetCustomizableData(const std::string& guid, JsonNode data)
{
    customizedGuid = guid;
    if (wearablesData.Exists())
        wearablesData.FromJSON(data["wearables"], *this);
    skinData.FromJSON(data["skin"]);
    if (engine::Collider2D* touch = TouchCollider())
        touch->transform().SetLocalScale({1, 1, 1});
}

// ---------------------------------------------------------------- look

void CharacterBehaviour::ApplyWearAsset(const std::shared_ptr<IWearHandler>& handler, std::string_view entry,
                                        std::shared_ptr<engine::Asset> asset)
{
    // The entry says which piece within the handler the asset is for. With no handler the asset is
    // dropped.
    if (handler)
        handler->ApplyAsset(entry, std::move(asset));
}

void CharacterBehaviour::ApplySkin(SkinData::Slot slot, std::shared_ptr<engine::Asset> asset)
{
    if (const auto& h = skinData.handlers[slot])
        h->Apply(std::move(asset));
}

// One method for each slot, taking just the asset. Shirt, pant, shoes, cape and drape share the
// body handler and differ only in the entry name, which must match what that handler knows; hair
// to eyebrows go to the skin handlers by slot.
void CharacterBehaviour::ApplyShirt(std::shared_ptr<engine::Asset> a) { ApplyWearAsset(wearablesData.bodyWearHandler, "Shirt", std::move(a)); }
void CharacterBehaviour::ApplyPant(std::shared_ptr<engine::Asset> a) { ApplyWearAsset(wearablesData.bodyWearHandler, "Pant", std::move(a)); }
void CharacterBehaviour::ApplyShoes(std::shared_ptr<engine::Asset> a) { ApplyWearAsset(wearablesData.bodyWearHandler, "Shoes", std::move(a)); }
void CharacterBehaviour::ApplyCape(std::shared_ptr<engine::Asset> a) { ApplyWearAsset(wearablesData.bodyWearHandler, "Cape", std::move(a)); }
void CharacterBehaviour::ApplyDrape(std::shared_ptr<engine::Asset> a) { ApplyWearAsset(wearablesData.bodyWearHandler, "Drape", std::move(a)); }
void CharacterBehaviour::ApplyEyeWear(std::shared_ptr<engine::Asset> a) { ApplyWearAsset(wearablesData.eyeWearHandler, "EyeWear", std::move(a)); }
void CharacterBehaviour::ApplyHeadWear(std::shared_ptr<engine::Asset> a) { ApplyWearAsset(wearablesData.headWearHandler, "HeadWear", std::move(a)); }
void CharacterBehaviour::ApplyHair(std::shared_ptr<engine::Asset> a) { ApplySkin(SkinData::HAIR, std::move(a)); }
void CharacterBehaviour::ApplyBeard(std::shared_ptr<engine::Asset> a) { ApplySkin(SkinData::BEARD, std::move(a)); }
void CharacterBehaviour::ApplyMouth(std::shared_ptr<engine::Asset> a) { ApplySkin(SkinData::MOUTH, std::move(a)); }
void CharacterBehaviour::ApplyNose(std::shared_ptr<engine::Asset> a) { ApplySkin(SkinData::NOSE, std::move(a)); }
void CharacterBehaviour::ApplyEyes(std::shared_ptr<engine::Asset> a) { ApplySkin(SkinData::EYE, std::move(a)); }
void CharacterBehaviour::ApplyEyebrows(std::shared_ptr<engine::Asset> a) { ApplySkin(SkinData::EYEBROW, std::move(a)); }

namespace {
// The renderers a fade colours: everything active under the character but the head wear and the eyes.
std::vector<Ref<engine::SpriteRenderer>> FadedRenderers(const CharacterBehaviour& c, const IObject* headWear)
{
    std::vector<Ref<engine::SpriteRenderer>> out;
    for (engine::SpriteRenderer* r : c.GetComponentsInChildren<engine::SpriteRenderer>())
        out.emplace_back(r);
    // Names are compared exactly and only on the renderer's own object, so a renderer placed below
    // an eye object under another name does fade.
    std::erase_if(out, [&](const Ref<engine::SpriteRenderer>& r) {
        const std::string& name = r->object()->name();
        return name == EYEBALL || name == EYELID || (headWear && r->transform().IsChildOf(&headWear->transform()));
    });
    return out;
}

// Stops the things in the hands from being touched while their holder is unseen: InVisible turns
// their colliders off, Visible turns them on. Only what a hand holds at that moment is reached.
void TouchOfHeldObjects(const CharacterBehaviour& c, bool enable)
{
    for (const auto& part : c.parts)
        if (auto* hand = dynamic_cast<CharacterHand*>(part.Get()))
            if (IObject* held = hand->Child())
                if (engine::Collider2D* touch = held->TouchCollider(); touch && touch->enabled() != enable)
                    touch->SetEnabled(enable);
}
} // namespace

void CharacterBehaviour::StopFade()
{
    // A routine has to be stopped on the component that started it, which is the host or the
    // character, hence fadeRunner. Both ways of starting a fade call this first, so two fades
    // never write the same colours in turn.
    if (Component* runner = fadeRunner.Get())
        runner->StopCoroutine(fade);
    fade = {};
    fadeRunner = nullptr;
}

void CharacterBehaviour::StartInVisible()
{
    StopFade();
    // Run on the host where there is one, so the fade does not depend on the character staying
    // active.
    Component* runner = iSystem ? static_cast<Component*>(iSystem.Get()) : this;
    if (!runner->isActiveAndEnabled())
        return;
    fadeRunner = runner;
    fade = runner->StartCoroutine(InVisible());
}

void CharacterBehaviour::StartVisible(IObject* headWear)
{
    StopFade();
    if (!isActiveAndEnabled()) {
        // NOTE: no routine runs on an inactive character; it comes back seen all the same.
        for (engine::SpriteRenderer* r : GetComponentsInChildren<engine::SpriteRenderer>(Inactive::Include))
            r->color = engine::Color::White();
        return;
    }
    fadeRunner = this;
    fade = StartCoroutine(Visible(headWear));
}

engine::Routine CharacterBehaviour::InVisible()
{
    const auto& head = wearablesData.headWearHandler;
    // Head wear is what makes a character vanish; without any the routine ends here and nothing is
    // changed.
    Ref<IObject> worn = head ? head->Current() : nullptr;
    if (!worn)
        co_return;
    TouchOfHeldObjects(*this, false);
    // Listed before the wait, so a renderer added during it keeps its colour. One destroyed in the
    // meantime is skipped in the loop.
    std::vector<Ref<engine::SpriteRenderer>> renderers = FadedRenderers(*this, worn.Get());
    co_await engine::Seconds{FADE_WAIT};
    // 1.0, 0.9, ... 0.0: eleven frames.
    for (float a = 1; a >= 0; a = Hundredths(a - FADE_STEP)) {
        // The body turns black at once and then brightens as it thins out: a = 1 gives opaque
        // black, a = 0.4 gives 0.6 grey at alpha 0.4, and a = 0 gives white that is fully clear.
        for (auto& r : renderers)
            if (r)
                r->color = {1 - a, 1 - a, 1 - a, a};
        co_await engine::NextFrame{};
    }
    // The head wear starts its clip only when the body is gone, and may itself have been removed
    // during the frames above.
    if (worn)
        if (auto* wornAnimator = worn->GetComponentInChildren<Animator>())
            wornAnimator->Play("anim1");
}

engine::Routine CharacterBehaviour::Visible(IObject* headWear)
{
    Ref<IObject> leaving = headWear;
    if (leaving)
        if (auto* leavingAnimator = leaving->GetComponentInChildren<Animator>(Inactive::Include))
            leavingAnimator->Play("anim0");
    TouchOfHeldObjects(*this, true);
    co_await engine::Seconds{FADE_WAIT};
    // Listed after the wait, unlike in InVisible, so renderers that became active during it fade
    // in too. Nothing is left out here: eyes and head wear also start from alpha 0.
    std::vector<Ref<engine::SpriteRenderer>> renderers;
    for (engine::SpriteRenderer* r : GetComponentsInChildren<engine::SpriteRenderer>())
        renderers.emplace_back(r);
    // Eleven frames again, 0.0 to 1.0. The last one leaves every renderer still there white and
    // opaque.
    for (float a = 0; a <= 1; a = Hundredths(a + FADE_STEP)) {
        for (auto& r : renderers)
            if (r)
                r->color = {1, 1, 1, a};
        co_await engine::NextFrame{};
    }
}

// ---------------------------------------------------------------- variants

void BabyCharacterBehaviour::Init()
{
    // Stands in for the adult set-up and does not call it: no wear handlers are updated, no skin
    // is set up and no saved parts are restored.
    id = ID::BABY_CHARACTER;
    if (!animator)
        if (engine::Transform* rig = transform().Find(RIG))
            animator = rig->object()->GetComponent<Animator>();
    sortingGroup = GetComponent<engine::SortingGroup>();
    // With no parts listed, the loops over them in OnRegistered, IUpdate and ToJSON have nothing
    // to do for a baby.
    parts.clear();
    onReleaseFilter.AddInteractors(BABY_FILTER);
    stateManager = GetComponent<Core::StateManagement::StateManager>();
    if (stateManager)
        stateManager->Init();
    SetUpStates();
}

bool NakedCharacterBehaviour::OnHandleInteractee(IObject* interactee)
{
    // Clothes for the body are turned away before any handler sees them, while hats and glasses
    // still go the usual way through the base class.
    if (interactee && (interactee->id == ID::BODY_WEAR || interactee->id == ID::BABY_BODY_WEAR))
        return false;
    return CharacterBehaviour::OnHandleInteractee(interactee);
}
